#!/usr/bin/env python3
"""The wiring check run on small module trees written in the shapes the module
uses: each tree hides one value without a writer or a reader behind a shape
the check must see through, and the check must name that value (and only it).

Usage: scripts/check_wiring_test.py
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_wiring.py")


def findings(tree):
    """Runs the check on a tree {path: text}; the unexplained findings as
    {name: what}."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        out = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                             text=True, check=False).stdout
    return dict(re.findall(r"^UNEXPLAINED (\S+) \([^)]*\): ([^;]+);", out, re.M))


class WiringCheck(unittest.TestCase):
    def test_an_element_set_by_no_button_is_found_through_both_helpers(self):
        # The panel's buttons set their bytes through a template handler, the
        # guidance takes them through a helper; the byte of request 3 is
        # taken, never set.
        found = findings({
            "gauge_module/guidance.h": """
enum ApRequest { kRequestAp = 0, kRequestYd, kRequestHdg, kRequestGoAround, kRequestCount };
extern std::atomic<uint8_t> Requests[kRequestCount];
""",
            "gauge_module/guidance.cpp": """
std::atomic<uint8_t> Requests[kRequestCount] = {};
bool TakeRequest(int index) {
    return Requests[index].exchange(0) != 0;
}
void ModeStep() {
    if (TakeRequest(kRequestAp)) Engage();
    if (TakeRequest(kRequestYd)) Damp();
    if (TakeRequest(kRequestGoAround)) GoAround();
}
void SyncStep() {
    if (Requests[2].load() != 0) Sync();
}
""",
            "gauge_module/panel.cpp": """
template <int Byte>
int32_t RequestButton(Point*, uint32_t) {
    Requests[Byte].store(1);
    return 0;
}
const MouseRect kRects[] = {Button(RequestButton<0>), Button(RequestButton<1>),
                            Button(RequestButton<2>)};
""",
        })
        self.assertEqual(found, {"Requests[3]": "read, nothing writes"})

    def test_a_side_written_only_through_a_reference_helper_is_found(self):
        found = findings({
            "gauge_module/alt.h": """
extern int32_t ShownAltitude1;
extern int32_t ShownAltitude2;
""",
            "gauge_module/alt.cpp": """
int32_t ShownAltitude1 = 0;
int32_t ShownAltitude2 = 0;
int32_t& SideShown(int side) {
    return side == 0 ? ShownAltitude1 : ShownAltitude2;
}
void Install(int side) {
    SideShown(side) = 100;
}
""",
            "gauge_module/alert.cpp": """
void Alert() {
    if (ShownAltitude1 > 5) Warn();
}
""",
        })
        self.assertEqual(found, {"ShownAltitude2": "written, nothing reads"})

    def test_a_poll_target_and_a_saved_record_are_not_read_by_the_poll_or_the_save(self):
        found = findings({
            "gauge_module/client.h": """
struct ReadRequest {
    uint32_t offset;
    uint32_t size;
    void* destination;
};
void Read(uint32_t offset, uint32_t size, void* destination);
struct ElectricsRecord {
    uint8_t bytes[600];
};
extern ElectricsRecord Electrics_sys;
extern int32_t FuelWords[2];
extern double Rate;
extern double Average;
extern int32_t Ident;
""",
            "gauge_module/poll.cpp": """
int32_t FuelWords[2] = {0, 0};
double Rate = 0.0;
double Average = 0.0;
int32_t Ident = 0;
const ReadRequest kPoll[] = {
    {0x0B7C, 4, &FuelWords[0]},
    {0x0B98, 4, &FuelWords[1]},
    {0x31A0, 8, &Rate},
};
void Poll() {
    Read(0x3000, 4, &Ident);
    Average = (Rate + Average * 250.0) / 251.0;
}
""",
            "gauge_module/electrics.cpp": """
ElectricsRecord Electrics_sys{};
bool ElectricsSave(uint8_t* out, std::size_t size) {
    std::memcpy(out, Electrics_sys.bytes, size);
    return true;
}
void ElectricsRestore(const uint8_t* data) {
    std::memcpy(Electrics_sys.bytes, data, 600);
}
""",
            "gauge_module/ident.cpp": """
void Show() { Draw(Ident); }
""",
        })
        self.assertEqual(found, {
            "Average": "written, nothing reads",
            "Electrics_sys.bytes": "written, nothing reads",
            "FuelWords": "written, nothing reads",
        })

    def test_a_named_field_is_not_used_by_its_declaration(self):
        # The header's `inline constexpr EU8 Name{offset};` names a field of
        # the record; only the .get() and .set() elsewhere use it.
        found = findings({
            "gauge_module/electrics.h": """
struct ElectricsRecord {
    uint8_t bytes[775];
};
extern ElectricsRecord Electrics_sys;
template <typename T>
struct ElectricsField {
    uint32_t offset;
    T get() const { T v; std::memcpy(&v, Electrics_sys.bytes + offset, sizeof v); return v; }
    void set(T v) const { std::memcpy(Electrics_sys.bytes + offset, &v, sizeof v); }
};
using EU8 = ElectricsField<uint8_t>;
inline constexpr EU8 AcBusTieClosed{489};
inline constexpr EU8 TaxiLightOutput{688};
inline constexpr EU8 SpareFlag{695};
""",
            "gauge_module/electrics.cpp": """
ElectricsRecord Electrics_sys{};
void LightingOutputs(bool powered) {
    AcBusTieClosed.set(255);
    TaxiLightOutput.set(powered ? 1 : 0);
}
""",
            "gauge_module/link.cpp": """
double RelayValue() { return AcBusTieClosed.get(); }
""",
        })
        self.assertEqual(found, {
            "SpareFlag": "neither read nor written",
            "TaxiLightOutput": "written, nothing reads",
        })

    def test_a_value_nothing_uses_is_found_and_one_used_through_a_reference_is_not(self):
        # The record is used through a reference bound in an unnamed
        # namespace, also after that namespace closes; one field and one
        # variable are declared and defined, and never used.
        found = findings({
            "gauge_module/hydraulics.h": """
struct HydraulicsStateRecord {
    int32_t SystemPressure[2];
    int32_t LastSystemPressure[2];
    int32_t Spare;
};
extern HydraulicsStateRecord HydraulicsState;
extern int32_t HydraulicTimer;
extern int32_t HydraulicHostValue;
""",
            "gauge_module/hydraulics.cpp": """
namespace zu {
HydraulicsStateRecord HydraulicsState = {};
int32_t HydraulicTimer = 0;
int32_t HydraulicHostValue = 0;
namespace {
HydraulicsStateRecord& H = HydraulicsState;
void HydraulicsUpdate() {
    H.SystemPressure[0] = 3000;
    H.SystemPressure[1] = 3000;
}
}  // namespace
void HydraulicsDriver() {
    HydraulicsUpdate();
    if (H.SystemPressure[0] != H.LastSystemPressure[0] ||
        H.SystemPressure[1] != H.LastSystemPressure[1]) {
        HydraulicTimer = 15;
    }
    H.LastSystemPressure[0] = H.SystemPressure[0];
    H.LastSystemPressure[1] = H.SystemPressure[1];
}
}  // namespace zu
""",
            "gauge_module/indicator.cpp": """
void Show() { Draw(HydraulicTimer); }
""",
        })
        self.assertEqual(found, {
            "HydraulicHostValue": "neither read nor written",
            "HydraulicsState.Spare": "neither read nor written",
        })


if __name__ == "__main__":
    unittest.main()
