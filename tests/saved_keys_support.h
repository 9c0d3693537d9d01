// Compares the module's section of two saved flights: each key by its value,
// the electrical record byte by byte, named by its offset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/electrical_system.h"
#include "e2e_support.h"

namespace zu::e2e {

// The module's keys of a saved flight, by name.
inline std::map<std::string, std::string> ModuleKeys(const std::filesystem::path& file) {
    std::map<std::string, std::string> keys;
    for (const IniEntry& e : ReadIniEntries(file)) {
        if (e.section == "zodudori") keys[e.key] = e.value;
    }
    return keys;
}

// The bytes of a saved structure (two hexadecimal digits each, the last
// pair the checksum, which is left out).
inline std::vector<uint8_t> StructBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    if (!bytes.empty()) bytes.pop_back();
    return bytes;
}

// A saved key's first bytes as a value of type T (little-endian, as the
// module writes them); 0 when the key is missing or too short.
template <typename T>
T SavedValue(const std::map<std::string, std::string>& keys, const std::string& key,
             uint32_t offset = 0) {
    const auto it = keys.find(key);
    if (it == keys.end()) return T{};
    const std::vector<uint8_t> bytes = StructBytes(it->second);
    if (bytes.size() < offset + sizeof(T)) return T{};
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Fields of the electrical record that may differ: offset and size.
struct RecordField {
    uint32_t offset;
    uint32_t size;
};

// The keys a load or the time between two saves changes, as
// docs/saved-flights.md lists them (but for the programmed altitude, which
// follows the aircraft's motion).
inline std::set<std::string> KeysTheLoadOrTimeChanges() {
    return {
        "Powerplants_engine_ign1",          // an ignition selector above 0 loads as 2
        "Powerplants_engine_ign2",          // likewise
        "FGC_comp_FGC1_system_test_timer",  // the self-test counts down from power-up
        "FGC_comp_FGC2_system_test_timer",  // likewise
        // NAV on the FMS gives way to HDG with NAV armed: the flight plan and
        // the navigation-source selection are not kept with a saved flight.
        "FGC_comp_AP1_lateral_mode",
        "FGC_comp_AP2_lateral_mode",
        "FGC_comp_AP1_lateral_armed_mode",
        "FGC_comp_AP2_lateral_armed_mode",
    };
}

// The fields of the electrical record that time changes.
inline std::vector<RecordField> RecordFieldsTimeChanges() {
    return {
        {MainBatteryCharge.offset, 4},  // charged by the generators
        {AuxBatteryCharge.offset, 4},   // likewise
        // The master lamps' flash phases and their previous phases, which
        // follow the tick counter's bit 1 while a lamp flashes.
        {MasterWarningFlash.offset, 2},
        {MasterCautionFlash.offset, 2},
    };
}

// What differs between two saves of the module's section, one line each:
// a key missing or added, a key's value (but for `moving`), a byte of the
// electrical record (but for the fields in `moving_fields`).
inline std::vector<std::string> SavedKeyChanges(const std::map<std::string, std::string>& first,
                                                const std::map<std::string, std::string>& again,
                                                const std::set<std::string>& moving,
                                                const std::vector<RecordField>& moving_fields) {
    std::vector<std::string> changes;
    for (const auto& [key, value] : first) {
        const auto it = again.find(key);
        if (it == again.end()) {
            changes.push_back(key + " missing");
            continue;
        }
        if (key == "Electrics_sys") {
            const std::vector<uint8_t> a = StructBytes(value);
            const std::vector<uint8_t> b = StructBytes(it->second);
            if (a.size() != b.size()) {
                changes.push_back(key + " size");
                continue;
            }
            for (uint32_t i = 0; i < a.size(); ++i) {
                bool listed = false;
                for (const RecordField& f : moving_fields) {
                    listed |= i >= f.offset && i < f.offset + f.size;
                }
                if (listed || a[i] == b[i]) continue;
                char line[80];
                std::snprintf(line, sizeof line, "Electrics_sys 0x%03X: %02X -> %02X", i, a[i],
                              b[i]);
                changes.push_back(line);
            }
            continue;
        }
        if (moving.count(key) == 0 && value != it->second) {
            changes.push_back(key + ": " + value + " -> " + it->second);
        }
    }
    for (const auto& entry : again) {
        if (first.count(entry.first) == 0) changes.push_back(entry.first + " added");
    }
    return changes;
}

}  // namespace zu::e2e
