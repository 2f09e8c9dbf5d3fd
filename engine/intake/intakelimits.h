#pragma once
// How much one received message may add, whatever it holds: a crafted message must not
// fill the lists users pick from or cost unbounded work. What goes beyond is dropped and
// named in one mail-log row.

#include <QtGlobal>

namespace Engine {

// The lengths a received value is cut to: a lead's own columns, and a custom value.
constexpr int LeadValueLength = 50;
constexpr int CustomValueLength = 254;

// The most custom values one lead keeps from one message.
constexpr qsizetype MaxCustomValues = 100;

// The most new custom fields, region codes and statuses one message adds, each.
constexpr qsizetype MaxNewEntries = 20;

} // namespace Engine
