#pragma once
// The text every window shows for a trapped error.

#include <QString>

class TwError;

QString FormatErrorText(const TwError &error);
