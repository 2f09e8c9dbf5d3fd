#pragma once
// The reasons a user may give for marking a lead for deletion; they come with the
// database and the program never writes them.

#include <QStringList>

class Deletioncodes
{
public:
    // Every reason in table order.
    static QStringList LoadReasons();
};
