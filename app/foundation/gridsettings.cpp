#include "gridsettings.h"

#include "installsettings.h"
#include "usersettings.h"

namespace {

const QString kSection = QStringLiteral("Grid Settings");

struct Key
{
    GridSettings::Grouping grouping;
    const char *name;
};
const Key kKeys[] = {{GridSettings::ByRegion, "Region"}, {GridSettings::ByRep, "Rep"}, {GridSettings::ByStatus, "Status"}};

bool isOn(const Key &key)
{
    return UserSettings::GetSetting(GridSettings::Application(), kSection, QString::fromLatin1(key.name),
                                    QStringLiteral("0"))
        == QLatin1String("1");
}

} // namespace

QString GridSettings::Application()
{
    return InstallSettings::appType() == InstallSettings::AppKind::Sales ? QStringLiteral("TWNAGENTS")
                                                                          : QStringLiteral("TWNAGENT");
}

GridSettings::Grouping GridSettings::Stored()
{
    for (const Key &key : kKeys) {
        if (isOn(key))
            return key.grouping;
    }
    return NoGrouping;
}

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
    for (const Key &key : kKeys)
        UserSettings::SaveSetting(Application(), kSection, QString::fromLatin1(key.name),
                                  key.grouping == grouping ? QStringLiteral("1") : QStringLiteral("0"));
}
