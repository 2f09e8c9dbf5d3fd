/*
 * Keeps one grouping choice as three on/off user settings, walking a fixed key table to read or
 * write them; Save writes every key, leaving at most one on.
 */
#include "gridsettings.h"

#include "usersettings.h"

namespace {

using UserSettings::Setting;

struct Key
{
    GridSettings::Grouping grouping;
    Setting setting;
};
const Key kKeys[] = {{GridSettings::ByRegion, Setting::GroupByRegion},
                     {GridSettings::ByRep, Setting::GroupByRep},
                     {GridSettings::ByStatus, Setting::GroupByStatus}};

bool isOn(const Key &key)
{
    return UserSettings::IsOn(key.setting);
}

} // namespace

QString GridSettings::Application()
{
    return UserSettings::Application(Setting::GroupByRegion);
}

GridSettings::Grouping GridSettings::Stored()
{
    for (const Key &key : kKeys) {
        if (isOn(key))
            return key.grouping;
    }
    return NoGrouping;
}

// With Region and Status both on, Stored returns ByRegion while this returns ByStatus, because a
// later match overwrites an earlier one.
GridSettings::Grouping GridSettings::Chosen()
{
    Grouping chosen = NoGrouping;
    for (const Key &key : kKeys) {
        if (isOn(key))
            chosen = key.grouping;
    }
    return chosen;
}

void GridSettings::Save(Grouping grouping)
{
    // NoGrouping matches no key, so all three become 0.
    for (const Key &key : kKeys)
        UserSettings::Save(key.setting, key.grouping == grouping ? QStringLiteral("1") : QStringLiteral("0"));
}
