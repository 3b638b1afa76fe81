/*
 * Keeps one table from a settings store to the probe that watches it. A probe enters the table at
 * construction and leaves it at destruction. A read reported for a store reaches its probe by
 * address, and a store without a probe is ignored.
 */
#include <saverkit/host/SettingsProbe.h>

#include <map>

namespace saverkit {

namespace {
std::map<const ScreenSaverDefaults*, SettingsProbe*>& probes()
{
    static std::map<const ScreenSaverDefaults*, SettingsProbe*> all;
    return all;
}
}  // namespace

SettingsProbe::SettingsProbe(const ScreenSaverDefaults& store) : store_(&store)
{
    probes()[store_] = this;
}

SettingsProbe::~SettingsProbe()
{
    probes().erase(store_);
}

void SettingsProbe::noteRead(const ScreenSaverDefaults* store, const std::string& key, Type type, std::string used)
{
    // A later read of the same key replaces the earlier one, so a probe holds the last type and
    // value used.
    if (auto it = probes().find(store); it != probes().end())
        it->second->readings_[key] = Reading{type, std::move(used)};
}

bool SettingsProbe::holdsSaves(const ScreenSaverDefaults* store)
{
    return probes().count(store) != 0;
}

}  // namespace saverkit
