#!/usr/bin/env python3
"""Every input has its writer: lists the module-wide state of the gauge module
that the module reads and nothing writes, writes and nothing reads, or
neither reads nor writes.

The module's globals are taken from the declarations in gauge_module's
headers (`extern` variables, `inline` variables, the named fields of
Electrics_sys); a global of a record type declared there is looked at field
by field. Every use in the sources of the module, simhost and the platform
is classed as a read, a write or both; test files (tests/, *_test.cpp, the
test-support headers) are not looked at. A use the script cannot class (the
address or a reference handed to a function, a whole record copied) counts
as both, so a finding is always a real one. A declaration or definition is
no use (`inline constexpr EU8 Name{695};` among them); a reference bound to
a global at namespace scope, an unnamed namespace's too, stands for it to
the end of its file.

An element of an array indexed by a constant (a number, an enumerator, a
constexpr integer) is a value of its own: its uses, with the array's uses by
a variable index or as a whole. A function that indexes a global array by
its parameter (or template parameter) uses the element its call's argument
names; a function that returns a global by reference uses nothing itself:
each of its calls is the use, read or written where it stands.

Not counted as writers:
  - a clear (a store or exchange of zero) in a file that also reads the
    value: the reader's own clear of a request it consumes;
  - a count-down (--, -= 1, ConsumeTrigger, CountDownToOne): the consumer's
    own step of a trigger someone else must arm;
  - the writes named in DEAD_WRITES below.

Not counted as readers:
  - a read request's destination (an untyped `void*` argument or record
    member, as the FSUIPC poll table's): the request writes it;
  - the whole-record save (NOT_READERS), which copies every field out for
    the saved flight and reads none of them;
  - the value's own update (`X = X * a + b`, `F.set(F.get() + 1)`), as
    `X += b` is none.

Each finding must be in EXPLAINED with one line on why it has no writer or
reader (or neither); an entry that no longer matches a finding fails as
stale.

Usage: scripts/check_wiring.py [--all] [--why NAME] [--root DIR]
  --all also prints the explained; --why prints each use of NAME as classed;
  --root looks at another tree (the script's own test).
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NO_READER = "the design names no reader"
NO_WRITER = "the design names no writer"
HOST_ONLY = "host value kept for a reader the design does not name"
WORKING = "a working value of its step; the design names no other reader"
TABLE_ONLY = "a byte of the saved record whose table row gives it to {}; none of its steps names it"
LANDING_BIT = "the lights word takes its landing bit from the landing-light switches, as the lights " \
              "step names them (docs/panels.md); nothing reads the outputs"
POLLED = "kept by the FSUIPC poll as the design asks; it names no reader"

# name -> why it has no writer (read), no reader (written) or neither.
EXPLAINED = {
    "AileronInputWord": POLLED + " (the joystick sends its own aileron word)",
    "AirConditioningState.MeanOutletTemperature": WORKING,
    "AltGearState.nose_door": "the design's panels set no alternate-gear word (the gear's own door word is GearStates)",
    "AltGearState.pump": "the design's Alternate Gear Pump has no mouse rectangles: no control sets it",
    "Altimeter1FlagVisible": "written by InstructorApplyValue's identifier 29, which the instructor's bulk "
                             "targets reach; the design names no reader",
    "ApButtonRequest[16]": "the go-around request: the power-lever disconnect button acts as it "
                           "(ApDisconnectRequest, docs/flight-guidance.md), so nothing sets the byte",
    "AmbientSecondValue": HOST_ONLY,
    "Autofeather.refresh": "the design's autofeather panel refreshes from other words; this build's from its picture key",
    "Autofeather.uptrim_had": WORKING,
    "AvionicsCrossTieClosed": WORKING + " (the instructor's relay pictures end at the external AC relay, byte 490)",
    "BatTempTestSerial": "bookkeeping of the battery-temperature test's redraw; nothing else needs it",
    "BladeLocatorAttempts": "count of the blade-angle search, kept for diagnosis",
    "CabinPressureResetRequest": "raised once at load; the design's pressurisation panel has no reset control",
    "CduHoldArmed": "set by PROCEED and cleared by CONTINUE HOLD; the design names no reader",
    "CduInfoRecord": "the design says no page switches to the waypoint information page",
    "CduListCategory": "the design says nothing changes it: the LIST page shows category 0",
    "EPIC_OUTPUT_SLOWDOWN": "hardware output queue the design never enables (a host this platform lacks)",
    "ElevatorInputWord": POLLED + " (the joystick sends its own elevator word)",
    "ElevatorTrimHostValue": HOST_ONLY,
    "EngineHostValue702": HOST_ONLY,
    "EngineHostValueA": HOST_ONLY,
    "EngineHostValueB": HOST_ONLY,
    "EpicTextSlots.pointer": "set where the slots are defined, for the external cockpit hardware's output "
                             "(a host this platform lacks)",
    "ExteriorNavOrBeaconLights": WORKING,
    "ExternalDcOnLine": WORKING,
    "FeatureDisableMask": "all steps run while it is 0; the design names no writer",
    "FgcAdvisoryHostValue": "token 834 is kept for the advisories, none of whose steps uses it",
    "FgcServoFault": "servo fault bytes no failure of the design sets",
    "FireProtectionState.Charge": "bottles start charged; discharging is the reader's own, the design has no recharge",
    "FireProtectionState.FlashPhase": WORKING,
    "FrameRateAverage": "the frame rate's running average the design has the poll keep; it names no reader",
    "FrameRateJitter": "the frame rate's running jitter the design has the poll keep; it names no reader",
    "FuelTankWords": POLLED,
    "GearAltExtensionCountdown": NO_WRITER,
    "GearInhibitGuard": "the design says no panel handler is wired to it",
    "GearInhibitSwitch": "the design says no panel handler is wired to it",
    "HardwareOutputHoldoff": "hold-off of external cockpit hardware output (a host this platform lacks)",
    "HgsRate": POLLED + " beside the head-up accelerations",
    "HostControlValues": POLLED,
    "HostFeed31A0": POLLED + "; the guidance's laws use the other body rates",
    "HostFeed31E8": "read every 4th host pass as the design asks; it names no reader",
    "HostSpeedValue": HOST_ONLY,
    "HostStateWords": POLLED,
    "HostTickCount": HOST_ONLY,
    "HostValue325": HOST_ONLY,
    "HostValue369": HOST_ONLY,
    "HydraulicsState.Consumer16Copy": WORKING,
    "HydraulicsState.Consumer[10]": "the brake consumer's pressure; the design names no reader",
    "HydraulicsState.PtuRunning": WORKING,
    "IceProtectionState.BootTimer": WORKING,
    "IceProtectionState.PropHeaterSwitch": "the design's anti-ice panel has no control left for it (docs/aircraft-systems.md)",
    "IceProtectionState.PropTimer": WORKING,
    "IceProtectionState.WindshieldPanelSwitch": "the design's anti-ice panel has no control left for it (docs/aircraft-systems.md)",
    "InstructorDisplayValues.prop_ground_lamp": "the design names InstructorApplyValue as its writer, but "
                                                "that routine's table of identifiers has no row for it",
    "JoystickAileronAxis": "the filtered aileron axis the design's joystick step keeps; it names no reader",
    "JoystickDisconnectBits": "the design's joystick input names no control-disconnect bits",
    "JoystickElevatorAxis": "the filtered elevator axis the design's joystick step keeps; it names no reader",
    "JoystickSampleAileron": "joystick sample kept for diagnosis; the axes are sent directly",
    "JoystickSampleElevator": "joystick sample kept for diagnosis; the axes are sent directly",
    "JoystickSampleRudder": "joystick sample kept for diagnosis; the axes are sent directly",
    "KeyEventFlag": TABLE_ONLY.format("the key-event pass"),
    "KeyEventPanelWords": "the design names no panel that writes the two on/off word pairs",
    "LandingLightOutput1": LANDING_BIT,
    "LandingLightOutput2": LANDING_BIT + "; the key-event pass also sets it while the switch is on",
    "LightsPanelLevel": "written by the lights panel's level switch; no electrical step reads it",
    "ModuleActive": "1 from install until kill; the design names no reader",
    "MagVarAnnualChange.declination_change": "output of the magnetic model the design does not use",
    "MagVarAnnualChange.grid_variation": "output of the magnetic model the design does not use",
    "MagVarAnnualChange.inclination_change": "output of the magnetic model the design does not use",
    "MagVarAnnualChange.intensity_change": "output of the magnetic model the design does not use",
    "Nav1StationPosition[3]": POLLED + " (the second station's position words)",
    "Nav1StationPosition[4]": POLLED + " (the second station's position words)",
    "Nav1StationPosition[5]": POLLED + " (the second station's position words)",
    "NetServerAddressShare": "fixed bound of the instructor server (16 places per address)",
    "NetServerHandshakeTimeoutMs": "fixed bound of the instructor server (10 s)",
    "NetServerMaxConnections": "fixed bound of the instructor server (64)",
    "NetServerMaxHandshakes": "fixed bound of the instructor server (64 handshakes)",
    "NetServerPort": "fixed port of the instructor server (2660)",
    "NetServerSilentPeerMs": "fixed bound of the instructor server (30 s)",
    "NhTarget": WORKING,
    "NoseGearAltDoorGuard": "the design says no panel handler is wired to it",
    "OvertorqueLatch": TABLE_ONLY.format("the engine instruments"),
    "PowerplantHostValue": POLLED + " (kept for the powerplant, none of whose steps uses it)",
    "PowerplantLoaded": WORKING,
    "PowerplantValuesSent": WORKING,
    "PressurisationState.ReferenceCabinAltitude": WORKING,
    "PressurisationState.TargetError": WORKING,
    "PusherBudget": "three pushes per module life, spent by its reader; the design arms it only at load",
    "RadioLookupHoldoff": NO_WRITER + "; the station look-up runs while it is 0",
    "RasuBrightness": "the design keeps it at 200: no step changes it, the stepping routine need not be built",
    "RateLimitResult": WORKING,
    "RedrawRequest": "the design's changed byte; the host redraws from each gauge's own key instead",
    "RemoteSourceDisplay": NO_READER,
    "RepaintEveryPicture": "a switch for tests and benchmarks; the design names no writer",
    "RudderTrimSent": WORKING,
    "RudderTrimValue": "set by the stick pusher as the design says; it names no reader",
    "SystemTimers.first": "the design disagrees with itself: its shared state and the meter panel say the "
                          "engine-control and fuel panels arm it, their own handlers arm nothing",
    "TcasSlotsRead": WORKING,
    "TcasTrafficCount": "the traffic step walks the slots itself by the slot count; the count changes nothing",
    "TrimDisplayCountdown": NO_READER + " for the trim display countdown",
    "TrimInhibit": "no failure code reaches 400 and the instructor panel offers no trim failure",
    "TrimRunValue": NO_READER + " for the trim run value",
    "VerticalSpeedHostWord": POLLED + " (the raw second copy; the pitch law uses VerticalSpeedRaw)",
    "WxRadarState.gauge_height": WORKING,
    "WxRadarState.gauge_width": WORKING,
}

# (unit, file) -> why that file's write does not make the unit an input.
DEAD_WRITES = {
    ("TrimInhibit", "gauge_module/core/host_panel_services.cpp"):
        "set only for a surface value of 400 or more, which no failure code reaches",
}

SCAN_DIRS = ("gauge_module", "simhost", "platform")
SOURCE_EXT = (".cpp", ".h", ".c", ".cc", ".hpp")


def is_test_file(rel):
    base = os.path.basename(rel)
    parts = rel.split(os.sep)
    return ("tests" in parts or base.endswith("_test.cpp") or base.endswith("_test.h")
            or "test_support" in base or base.startswith("fake_"))


def strip_code(text):
    """Comments, string and character literals become blanks; newlines stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "".join(ch if ch == "\n" else " " for ch in text[i + 2:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_sources():
    files = {}
    for d in SCAN_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, d)):
            dirnames[:] = [x for x in dirnames if x != "tests"]
            for f in filenames:
                if not f.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, ROOT)
                if is_test_file(rel):
                    continue
                with open(path, encoding="utf-8", errors="replace") as fh:
                    files[rel] = strip_code(fh.read())
    return files


IDENT = r"[A-Za-z_]\w*"
TYPE = r"(?:(?:std|zu|gauge|platform)::)*[A-Za-z_]\w*(?:<[^;>]*(?:<[^;>]*>)?[^;>]*>)?"
EXTERN_RE = re.compile(
    r"^[ \t]*extern[ \t]+(?!\"C\")(const[ \t]+)?(" + TYPE + r")[ \t]*([*&]*)[ \t]*(" + IDENT +
    r")[ \t]*((?:\[[^\]]*\][ \t]*)*);", re.M)
INLINE_RE = re.compile(
    r"^[ \t]*inline[ \t]+(?!constexpr)(const[ \t]+)?(" + TYPE + r")[ \t]*([*&]*)[ \t]*(" + IDENT +
    r")[ \t]*((?:\[[^\]]*\][ \t]*)*)(?:=[ \t]*([^;]*)|\{[^;]*\})[ \t]*;", re.M)
FIELD_NAME_RE = re.compile(
    r"^[ \t]*inline[ \t]+constexpr[ \t]+(E(?:I32|F32|U8)|Electrics(?:Named)?Array<[^>]*>)[ \t]+(" +
    IDENT + r")[ \t]*\{", re.M)
ARRAY_REF_RE = re.compile(
    r"^[ \t]*inline[ \t]+(" + TYPE + r")[ \t]*\([ \t]*&[ \t]*(" + IDENT + r")\)[ \t]*\[[^\]]*\][ \t]*=[ \t]*([^;]*);",
    re.M)
STRUCT_RE = re.compile(r"\bstruct[ \t]+(" + IDENT + r")[ \t]*(?:final[ \t]*)?\{", re.M)
MEMBER_RE = re.compile(
    r"^[ \t]*(?:mutable[ \t]+)?(?!return|using|static|friend|typedef|enum|struct)(" + TYPE +
    r")[ \t]*[*&]?[ \t]*(" + IDENT + r"(?:[ \t]*\[[^\]]*\])*(?:[ \t]*,[ \t]*[*&]?[ \t]*" + IDENT +
    r"(?:[ \t]*\[[^\]]*\])*)*)[ \t]*(?:=[^;]*|\{[^;]*\})?;", re.M)

# Types whose globals are the gauge interface's tables and handles, which the
# host reads through the gauge headers, not system state.
SKIP_TYPE = re.compile(r"^(gauge::|platform::|zu::gauge::|DrawHandle|HeadElementSet)")


def block_end(text, open_pos):
    depth = 0
    for i in range(open_pos, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def parse_structs(files):
    structs = {}
    for rel, text in files.items():
        if not rel.startswith("gauge_module"):
            continue
        for m in STRUCT_RE.finditer(text):
            start = m.end() - 1
            end = block_end(text, start)
            body = text[start + 1:end]
            # drop nested blocks (member functions, nested records)
            flat, depth = [], 0
            for ch in body:
                if ch == "{":
                    depth += 1
                    flat.append(" ")
                elif ch == "}":
                    depth -= 1
                    flat.append(";" if depth == 0 else " ")
                elif depth == 0:
                    flat.append(ch)
                else:
                    flat.append("\n" if ch == "\n" else " ")
            fields, decls = [], []
            for mm in MEMBER_RE.finditer("".join(flat)):
                if "(" in mm.group(0):
                    continue
                for part in mm.group(2).split(","):
                    name = re.match(r"[ \t*&]*(" + IDENT + ")", part)
                    if name:
                        fields.append(name.group(1))
                        decls.append(mm.group(0).split("=")[0].strip().rstrip(";"))
            if fields:
                structs.setdefault(m.group(1), fields)
                STRUCT_DECLS.setdefault(m.group(1), decls)
    return structs


STRUCT_DECLS = {}


class Global:
    def __init__(self, name, type_, header, is_ref_alias=None):
        self.name = name
        self.type = type_
        self.header = header
        self.fields = None          # set for records
        self.alias_of = is_ref_alias  # header-level reference: target text
        self.is_array = False


def parse_globals(files, structs):
    globals_ = {}
    for rel, text in files.items():
        if not rel.startswith("gauge_module") or not rel.endswith(".h"):
            continue
        for m in EXTERN_RE.finditer(text):
            const, type_, ptr, name = m.group(1), m.group(2), m.group(3), m.group(4)
            if const or SKIP_TYPE.match(type_):
                continue
            g = globals_.setdefault(name, Global(name, type_ + ptr, rel))
            g.is_array = bool(m.group(5).strip())
        for m in INLINE_RE.finditer(text):
            const, type_, ptr, name, init = m.group(1), m.group(2), m.group(3), m.group(4), m.group(6)
            if const or SKIP_TYPE.match(type_):
                continue
            g = Global(name, type_ + ptr, rel, init.strip() if (ptr == "&" and init) else None)
            globals_.setdefault(name, g).is_array = bool(m.group(5).strip())
        for m in ARRAY_REF_RE.finditer(text):
            globals_.setdefault(m.group(2), Global(m.group(2), m.group(1) + "&", rel, m.group(3).strip()))
        for m in FIELD_NAME_RE.finditer(text):
            globals_.setdefault(m.group(2), Global(m.group(2), "ElectricsField", rel))
    for g in globals_.values():
        if g.type.endswith("&") and not g.alias_of:
            bind = re.compile(r"&\s*" + g.name + r"\s*=\s*([^;]+);")
            for rel, text in files.items():
                m = bind.search(text)
                if m and rel.startswith("gauge_module"):
                    g.alias_of = m.group(1).strip()
                    break
    for g in globals_.values():
        base = re.sub(r"^(std::atomic<)?(zu::)?", "", g.type).rstrip("*&>")
        if base in structs and not g.alias_of and g.type != "ElectricsField":
            g.fields = structs[base]
    return globals_


# ---------------------------------------------------------------------------
# Uses

ASSIGN_OPS = ("<<=", ">>=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=")
ZERO_RE = re.compile(r"^\s*(?:\(\s*)?(?:0+|0x0+|0\.0*f?|0\.?f|0[uU]|0[lL]+|false|nullptr|\{\s*\}|"
                     r"static_cast<[^>]*>\(\s*0\s*\)|[A-Za-z_:]*\{\s*\})(?:\s*\))?\s*(?:[;,)]|$)")
CONSUMERS = ("ConsumeTrigger", "CountDownToOne", "CountdownTick")
READ_METHODS = ("load", "get", "size", "data", "begin", "end", "empty", "front", "back")
WRITE_METHODS = ("store", "set", "fill", "exchange", "fetch_add", "fetch_sub", "fetch_or",
                 "fetch_and", "fetch_xor", "compare_exchange_strong", "compare_exchange_weak",
                 "assign", "push_back", "clear", "reset", "insert", "emplace_back")


def skip_brackets(text, i, open_ch="[", close_ch="]"):
    """From text[i] (spaces allowed) past any run of balanced brackets."""
    n = len(text)
    while True:
        j = i
        while j < n and text[j] in " \t\n":
            j += 1
        if j < n and text[j] == open_ch:
            depth = 0
            while j < n:
                if text[j] == open_ch:
                    depth += 1
                elif text[j] == close_ch:
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            i = j + 1
        else:
            return i


def enclosing_list(text, pos):
    """The bracket that opens the list holding pos, the argument index in it
    and where the bracket stands; (None, 0, -1) when a statement ends first."""
    depth, arg = 0, 0
    i = pos - 1
    while i >= 0:
        c = text[i]
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                return c, arg, i
            depth -= 1
        elif c == "," and depth == 0:
            arg += 1
        elif c == ";" and depth == 0:
            break
        i -= 1
    return None, 0, -1


def enclosing_call(text, pos):
    """Name of the function whose argument list holds pos, and the argument index."""
    opener, arg, i = enclosing_list(text, pos)
    if opener != "(":
        return None, 0
    m = re.search(r"(" + IDENT + r")\s*(?:<[^<>]*>)?\s*$", text[max(0, i - 80):i])
    return (m.group(1) if m else None), arg


def enclosing_brace_type(text, pos):
    """Type named before the braces whose list holds pos, and the index."""
    opener, arg, i = enclosing_list(text, pos)
    if opener != "{":
        return None
    m = re.search(r"(" + IDENT + r")\s*$", text[max(0, i - 80):i])
    return (m.group(1), arg) if m else None


def aggregate_type(text, pos):
    """Record type of the braced list holding pos, and the index in it, also
    for one element of an array's initialiser (`T name[] = {{..}, {..}}`)."""
    opener, arg, i = enclosing_list(text, pos)
    if opener != "{":
        return None
    before = text[max(0, i - 80):i].rstrip()
    m = re.search(r"(" + IDENT + r")$", before)
    if m:
        return m.group(1), arg
    if not before.endswith((",", "{")):
        return None
    outer, _, j = enclosing_list(text, i)
    if outer != "{":
        return None
    m = re.search(r"(" + IDENT + r")\s+" + IDENT + r"\s*(?:\[[^\]]*\]\s*)+=\s*$", text[max(0, j - 120):j])
    return (m.group(1), arg) if m else None


class Use:
    __slots__ = ("read", "write", "clear", "consume")

    def __init__(self):
        self.read = self.write = self.clear = self.consume = False


SIGNATURE_RE = re.compile(
    r"\b(" + IDENT + r")\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:const\s*)?(?:noexcept\s*)?"
    r"(?:->\s*[^{;]+)?[{;]")
OUT_TAKERS = {}  # callable name -> positions of untyped destinations (void*)
REF_TAKERS = {}  # callable or record name -> argument positions it may write through


def split_top(params):
    out, depth, cur = [], 0, []
    for ch in params:
        if ch in "<([{":
            depth += 1
        elif ch in ">)]}":
            depth -= 1
        if ch == "," and depth == 0:
            out.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    out.append("".join(cur))
    return out


def writable_param(p):
    p = p.split("=")[0].strip()
    if not p or re.match(r"^(const\b|constexpr\b)", p):
        return False
    if re.search(r"[^&]&[^&]|[^&]&$", p) or "*" in p:
        return not re.search(r"\bconst\s*[*&]", p) or re.search(r"\*\s*const\b", p)
    return False


def find_ref_takers(files, structs_src):
    for text in files.values():
        for m in SIGNATURE_RE.finditer(text):
            name = m.group(1)
            if name in ("if", "for", "while", "switch", "return", "sizeof", "catch"):
                continue
            for i, p in enumerate(split_top(m.group(2))):
                if writable_param(p):
                    REF_TAKERS.setdefault(name, set()).add(i)
                if re.match(r"^\s*void\s*\*\s*\w*\s*$", p):
                    OUT_TAKERS.setdefault(name, set()).add(i)
    for name, members in structs_src.items():
        for i, decl in enumerate(members):
            if writable_param(decl):
                REF_TAKERS.setdefault(name, set()).add(i)
            if re.match(r"^\s*void\s*\*\s*\w*\s*$", decl):
                OUT_TAKERS.setdefault(name, set()).add(i)


def ternary_context(text, start, end):
    """For an operand of ?:, the span of the whole conditional expression."""
    k = start - 1
    while k >= 0 and text[k] in " \t\n":
        k -= 1
    j = end
    while j < len(text) and text[j] in " \t\n":
        j += 1
    is_op = (text[k] == "?" or (text[k] == ":" and text[k - 1] != ":") or
             (text[j] == ":" and text[j + 1] != ":"))
    if not is_op:
        return None
    seg_start = max(text.rfind(";", 0, start), text.rfind("{", 0, start), text.rfind("}", 0, start))
    if "?" not in text[seg_start:start] and text[k] != "?":
        return None  # a case label, a range-for or an initialiser list, not ?:
    depth, i = 0, k
    while i >= 0:
        c = text[i]
        if c in ")]":
            depth += 1
        elif c in "([{":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (c in ";}," or (c == "=" and text[i - 1] not in "=!<>" and text[i + 1] != "=")):
            break
        i -= 1
    s = i + 1
    depth, i = 0, j
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and c in ";,":
            break
        i += 1
    if text[i:i + 1] == ")" and text[s - 1:s] == "(":
        return s - 1, i + 1
    return s, i


FUNC_HEAD_RE = re.compile(
    r"^(?:template[ \t]*<([^;{}]*)>[ \t]*\n)?((?:[A-Za-z_][\w:<>,*& \t]*?[ \t*&]+)?)(" + IDENT +
    r")[ \t]*\(", re.M)


class Function:
    """A function defined at the start of a line: its name, what it returns,
    its parameters' and template parameters' names and its body's span."""

    def __init__(self, name, ret, params, tparams, body_start, body_end):
        self.name, self.ret = name, ret
        self.params, self.tparams = params, tparams
        self.body_start, self.body_end = body_start, body_end

    def returns_reference(self):
        ret = self.ret.strip()
        return ret.endswith("&") and not ret.startswith("const") and "&&" not in ret


FUNCTIONS = {}  # file -> [Function] in the order of their bodies


def param_names(params):
    names = []
    for p in split_top(params):
        p = p.split("=")[0].strip()
        m = re.search(r"(" + IDENT + r")\s*(?:\[[^\]]*\]\s*)*$", p)
        names.append(m.group(1) if m and len(p.split()) > 1 else None)
    return names


def parse_functions(files):
    for rel, text in files.items():
        found = []
        for m in FUNC_HEAD_RE.finditer(text):
            if m.group(3) in ("if", "for", "while", "switch", "return", "sizeof", "catch"):
                continue
            open_paren = m.end() - 1
            depth, i = 0, open_paren
            while i < len(text):
                if text[i] == "(":
                    depth += 1
                elif text[i] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            tail = re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:->\s*[^{;]+)?\{", text[i + 1:i + 200])
            if not tail:
                continue
            body = i + tail.end()
            found.append(Function(m.group(3), m.group(2), param_names(text[open_paren + 1:i]),
                                  param_names(m.group(1)) if m.group(1) else [], body,
                                  block_end(text, body)))
        FUNCTIONS[rel] = found


def function_at(rel, pos):
    """The function defined at a line's start whose body holds pos, or None."""
    for f in FUNCTIONS.get(rel, ()):
        if f.body_start <= pos < f.body_end:
            return f
    return None


CONSTANTS = {}  # name -> its integer value (None when two differ)


def parse_constants(files):
    def note(name, value):
        CONSTANTS[name] = value if CONSTANTS.get(name, value) == value else None
    for text in files.values():
        for m in re.finditer(r"\benum\b(?:\s+(?:class|struct))?\s*(" + IDENT + r")?\s*(?::[^{;]*)?\{([^}]*)\}",
                             text):
            value = -1
            for item in m.group(2).split(","):
                im = re.match(r"\s*(" + IDENT + r")\s*(?:=\s*([^,]+))?\s*$", item)
                if not im:
                    continue
                if im.group(2) is not None:
                    v = constant_value(im.group(2))
                    if v is None:
                        value = None
                        continue
                    value = v
                elif value is not None:
                    value += 1
                if value is not None:
                    note(im.group(1), value)
                    if m.group(1):
                        note(m.group(1) + "::" + im.group(1), value)
        for m in re.finditer(r"\bconstexpr\s+(?:(?:std::)?u?int(?:8|16|32|64)_t|int|unsigned|size_t|std::size_t|"
                             r"long|uint8_t|uint16_t|uint32_t)\s+(" + IDENT + r")\s*(?:=|\{)\s*([^;}]+)[;}]",
                             text):
            v = constant_value(m.group(2))
            if v is not None:
                note(m.group(1), v)


def constant_value(expr):
    """The integer an index or initialiser names, or None."""
    expr = re.sub(r"\bzu::", "", expr.strip())
    expr = re.sub(r"^static_cast<[^>]*>\((.*)\)$", r"\1", expr).strip()
    m = re.match(r"^(0[xX][0-9a-fA-F]+|\d+)[uUlL]*$", expr)
    if m:
        return int(m.group(1), 0)
    m = re.match(r"^(" + IDENT + r"(?:::" + IDENT + r")?)$", expr)
    if m:
        return CONSTANTS.get(m.group(1))
    return None


def returns_reference(text, pos):
    """Whether the function around pos returns a reference or a pointer."""
    m = None
    for m in re.finditer(r"^[A-Za-z_][^\n;{}=]*\(", text[:pos], re.M):
        pass
    if m is None:
        return False
    head = m.group(0)
    name = re.search(r"(" + IDENT + r")\s*\($", head)
    ret = head[:name.start()] if name else head
    return bool(re.search(r"[&*]\s*$", ret.strip() + " ")) and not ret.strip().startswith("const")


def classify(text, start, end):
    """Class the use of the lvalue text[start:end]."""
    t = ternary_context(text, start, end)
    if t and (t[0], t[1]) != (start, end):
        k = t[0] - 1
        while k >= 0 and text[k] in " \t\n":
            k -= 1
        if re.search(r"\breturn$", text[max(0, k - 6):k + 1]) or re.match(r"\s*return\b", text[t[0]:]) or \
                re.search(r"[^&]&\s*" + IDENT + r"\s*=$", text[max(0, k - 80):k + 1]):
            u = Use()
            u.read = u.write = True
            return u
        return classify(text, t[0], t[1])
    u = Use()
    rf = re.search(r"\bfor\s*\(\s*(const\s+)?[^;()]*?(&?)\s*\w+\s*:\s*$", text[max(0, start - 80):start])
    if rf:
        u.read = True
        u.write = not rf.group(1) and rf.group(2) == "&"
        return u
    if re.search(r"\breturn\s*&?\s*$", text[max(0, start - 12):start]) and returns_reference(text, start):
        u.read = u.write = True
        return u
    n = len(text)
    j = end
    while j < n and text[j] in " \t\n":
        j += 1
    rest = text[j:j + 40]
    k = start - 1
    while k >= 0 and text[k] in " \t\n":
        k -= 1
    before = text[max(0, k - 1):k + 1]
    # prefix operators
    if before == "++":
        u.write = True
        return u
    if before == "--":
        u.consume = True
        return u
    m = re.match(r"\.\s*(" + IDENT + r")\s*\(", rest)
    if m:
        meth = m.group(1)
        if meth in READ_METHODS:
            u.read = True
        elif meth in WRITE_METHODS:
            u.write = True
            arg_start = j + m.end()
            if meth in ("store", "set", "fill", "exchange") and ZERO_RE.match(text[arg_start:arg_start + 40]):
                u.clear = True
            if meth.startswith("fetch") or meth.startswith("compare") or meth == "exchange":
                u.read = True
        else:
            u.read = u.write = True
        return u
    if rest.startswith("++"):
        u.write = True
        return u
    if rest.startswith("--"):
        u.consume = True
        return u
    for op in ASSIGN_OPS:
        if rest.startswith(op):
            if op == "-=" and re.match(r"-=\s*1\s*;", rest):
                u.consume = True
            else:
                u.write = True
            return u
    if rest.startswith("=") and not rest.startswith("=="):
        u.write = True
        if ZERO_RE.match(text[j + 1:j + 60]):
            u.clear = True
        elif re.match(r"=\s*([^;]*)-\s*1\s*;", rest):
            rhs = re.match(r"=\s*([^;]*)-\s*1\s*;", rest).group(1).strip()
            if rhs == text[start:end].strip():
                u.write, u.consume = False, True
        return u
    if before[-1:] == "&" and before != "&&":
        func, arg = enclosing_call(text, k)
        if func in CONSUMERS:
            u.read = u.consume = True
        elif func is not None and arg in OUT_TAKERS.get(func, ()):
            u.write = True
        elif func is None and (aggregate_type(text, k) or (None, -1))[1] in \
                OUT_TAKERS.get((aggregate_type(text, k) or (None, -1))[0], ()):
            u.write = True  # a read request's destination (the poll table)
        elif func in ("memcpy", "memmove", "copy", "memset"):
            u.write = arg == 0 or func == "copy"
            u.read = arg != 0
            if func == "memset" and re.match(r"[^,]*,\s*0\s*,", text[end:end + 80]):
                u.clear = True
        else:
            u.read = u.write = True
        return u
    func, arg = enclosing_call(text, start)
    if func in ("begin", "end", "data", "addressof"):
        call = text.rfind(func, 0, start)
        func, arg = enclosing_call(text, call)
    if func == "copy":
        u.write = arg == 2
        u.read = arg != 2
        return u
    if func is not None and arg in OUT_TAKERS.get(func, ()):
        u.write = True  # an untyped destination: a read request's
        return u
    if func is not None and arg in REF_TAKERS.get(func, ()):
        u.read = u.write = True
        return u
    if func is None:
        brace = enclosing_brace_type(text, start)
        if brace is not None and brace[1] in REF_TAKERS.get(brace[0], ()):
            u.read = u.write = True
            return u
    if func in ("memcpy", "memmove", "memset"):
        u.write = arg == 0
        u.read = arg != 0
        if func == "memset" and arg == 0 and re.match(r"[^,]*,\s*0\s*,", text[end:end + 80]):
            u.clear = True
        return u
    if func == "sizeof" or text[max(0, k - 5):k + 1].endswith("sizeof"):
        return u
    u.read = True
    return u


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


TOP_BINDING_RE = re.compile(
    r"(?:inline[ \t]+|extern[ \t]+)?(?:const[ \t]+)?[\w:<>]+[ \t]*"
    r"(?:\([ \t]*&[ \t]*(\w+)[ \t]*\)[ \t]*\[[^\]]*\]|&[ \t]*(\w+))[ \t]*=")
ALIAS_RE = re.compile(
    r"(?:^|[;{}(])\s*(const\s+)?(?:" + TYPE + r"|auto)\s*(&|\*)\s*(?:const\s+)?(" + IDENT +
    r")\s*=\s*(&?)\s*$")


class Tally:
    def __init__(self, nested=True):
        self.reads = {}    # unit -> set of files
        self.writes = {}   # unit -> set of files
        self.clears = {}   # unit -> set of files
        # An array's elements named by a constant index: their uses as
        # `unit[k]`, and the array's other uses (a variable index, the whole
        # array), which count for every element.
        self.elements = Tally(False) if nested else None
        self.others = Tally(False) if nested else None

    def add(self, unit, rel, u, index=None, whole=True, element=True):
        """A use of `unit`, by the constant `index` when it is an array's
        element (else it counts for every element); `whole`: counted for the
        unit as one value, `element`: for its elements."""
        if element and self.elements is not None:
            if index is None:
                self.others.add(unit, rel, u)
            else:
                self.elements.add(f"{unit}[{index}]", rel, u)
        if whole:
            self.count(unit, rel, u)

    def count(self, unit, rel, u):
        if WHY and re.split(r"[.\[]", unit)[0] == WHY:
            print(f"  {unit} in {rel}: read={u.read} write={u.write} clear={u.clear} consume={u.consume}")
        if u.read:
            self.reads.setdefault(unit, set()).add(rel)
        if u.write and not u.consume:
            (self.clears if u.clear else self.writes).setdefault(unit, set()).add(rel)


def scope_end(text, pos):
    """End of the block that holds pos; the file's end at namespace scope,
    since a name declared in a namespace (an unnamed one too) stays visible
    after the namespace's block closes."""
    if in_namespace_scope(text, pos):
        return len(text)
    depth = 0
    i = pos
    n = len(text)
    while i < n:
        c = text[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth < 0:
                return i
        i += 1
    return n


def in_namespace_scope(text, pos):
    """Whether every block around pos is a namespace's."""
    depth = 0
    for i in range(pos - 1, -1, -1):
        c = text[i]
        if c == "}":
            depth += 1
        elif c == "{":
            if depth:
                depth -= 1
            elif not re.search(r"\bnamespace(?:\s+" + IDENT + r"(?:::" + IDENT + r")*)?\s*$",
                               text[max(0, i - 120):i]):
                return False
    return True


def is_definition(text, start, g):
    line_start = text.rfind("\n", 0, start) + 1
    prefix = text[line_start:start]
    if g.type == "ElectricsField":
        # `inline constexpr EU8 Name{695};` names the field: no use of it.
        m = FIELD_NAME_RE.match(text, line_start)
        return m is not None and m.start(2) == start
    base = re.sub(r"[*&]+$", "", g.type).split("::")[-1].split("<")[0]
    if base not in prefix or re.search(r"\b(return|case|else|throw|sizeof)\b", prefix):
        return False
    return re.match(r"^\s*(?:static\s+|inline\s+|extern\s+|constinit\s+)*" +
                    r"(?:(?:std|zu|gauge|platform)::)*[A-Za-z_][\w:]*(?:<[^;]*>)?\s*[*&]?\s*$", prefix) and \
        not re.search(r"\breturn\s*$|\belse\s*$", prefix)


def first_index(text, i):
    """The text inside the brackets that follow text[i] (spaces allowed), or None."""
    m = re.match(r"\s*\[", text[i:i + 200])
    if not m:
        return None
    j = skip_brackets(text, i)
    return text[i + m.end():j - 1]


def record_use(tally, g, rel, text, start, end, unit_text_end_cb=None, u=None):
    """A use of global g (or of an alias of it) spanning text[start:end];
    with `u` given, the use's class is that."""
    j = skip_brackets(text, end)
    units = [g.name]
    whole = j == end and g.is_array
    index = first_index(text, end) if g.is_array and not g.fields else None
    if g.fields:
        m = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")", text[j:j + 80])
        if m and m.group(1) in g.fields:
            field = m.group(1)
            after = j + m.end()
            j = skip_brackets(text, after)
            units = [g.name + "." + field]
            if j == end or first_index(text, end) is None:
                index = first_index(text, after)
        else:
            units = [g.name + "." + f for f in g.fields]
            whole = True
    else:
        m = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")\b(?!\s*\()", text[j:j + 80])
        if m:
            j = skip_brackets(text, j + m.end())
    if u is None:
        u = classify(text, start, j)
        if g.type == "ElectricsField" and not re.match(r"\s*\.\s*(get|set)\s*\(", text[end:end + 20]):
            u.read = u.write = True  # the field itself handed to a helper or a table
        if whole and u.read and not u.write and not plain_copy(text, start, j):
            u.write = True  # handed on whole: whoever takes it may write it
        if self_update(text, start, end):
            u.read = False  # `X = f(X)`: the value's own step, as `X += y` is
        f = function_at(rel, start)
        if f is not None and f.name in NOT_READERS:
            u.read = False
        if f is not None and f.returns_reference() and is_returned(text, start, j):
            # A helper returning a reference: each call is the use.
            HELPER_USES.setdefault((rel, f.name), []).append(
                {"returned": True, "g": g, "units": units, "index": index, "f": f, "whole": whole})
            return units
        if index is not None and f is not None and index.strip() in f.params + f.tparams:
            # Indexed by the helper's parameter: the call names the element.
            HELPER_USES.setdefault((rel, f.name), []).append(
                {"returned": False, "g": g, "units": units, "index": index, "f": f, "u": u})
            for unit in units:
                tally.add(unit, rel, u, element=False)
            return units
    value = constant_value(index) if index is not None else None
    for unit in units:
        tally.add(unit, rel, u, value)
    return units


# Functions whose reads are none: the whole-record save copies every field
# out for the saved flight, which reads none of them.
NOT_READERS = ("ElectricsSave",)
# (file, helper) -> the uses of globals its calls stand for.
HELPER_USES = {}


def call_args(text, i, open_ch, close_ch):
    """The top-level arguments of the list opening at text[i] (spaces
    allowed before it), and the position after it; (None, i) without one."""
    m = re.match(r"\s*" + re.escape(open_ch), text[i:i + 40])
    if not m:
        return None, i
    j = skip_brackets(text, i, open_ch, close_ch)
    return split_top(text[i + m.end():j - 1]), j


def resolve_helpers(files, tally):
    """Each call of a helper that returns a global by reference, or indexes
    one by its parameter, is a use of that global (of the element its
    argument names) where the call stands."""
    defined = {}
    for rel, funcs in FUNCTIONS.items():
        for f in funcs:
            defined.setdefault(f.name, set()).add(rel)
    by_name = {}
    for (rel_def, name), uses in HELPER_USES.items():
        by_name.setdefault(name, []).append((rel_def, uses))
    if not by_name:
        return
    call_re = re.compile(r"(?<![\w.>])(?:zu::)?(" + "|".join(map(re.escape, by_name)) + r")\b")
    for rel, text in files.items():
        for m in call_re.finditer(text):
            name = m.group(1)
            for rel_def, uses in by_name[name]:
                if rel != rel_def and len(defined.get(name, ())) > 1:
                    continue  # a helper of the same name in another file
                start, end = m.start(1), m.end(1)
                k = max(text.rfind(";", 0, start), text.rfind("{", 0, start), text.rfind("}", 0, start))
                prefix = text[k + 1:start].strip()
                if prefix and re.match(r"^[\w:<>,*&\s]+$", prefix) and not re.search(r"\breturn$", prefix):
                    continue  # its definition or a declaration
                targs, j = call_args(text, end, "<", ">")
                args, j2 = call_args(text, j, "(", ")")
                for use in uses:
                    use["called"] = True
                    f = use["f"]
                    value = None
                    if use["index"] is not None:
                        param = use["index"].strip()
                        given = args if param in f.params else targs
                        at = (f.params if param in f.params else f.tparams).index(param) \
                            if param in f.params + f.tparams else -1
                        if given is not None and 0 <= at < len(given):
                            value = constant_value(given[at])
                    if not use["returned"]:
                        for unit in use["units"]:
                            tally.add(unit, rel_def, use["u"], value, whole=False)
                        continue
                    if args is None:
                        continue  # named, not called: no use by itself
                    g = use["g"]
                    units = use["units"]
                    fm = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")", text[j2:j2 + 80])
                    span_end = j2
                    if g.fields and fm and fm.group(1) in g.fields and len(units) > 1:
                        units = [g.name + "." + fm.group(1)]
                        span_end = skip_brackets(text, j2 + fm.end())
                    u = classify(text, start, span_end)
                    am = ALIAS_RE.search(text[k + 1:start])
                    if am and not am.group(1):
                        u.read = u.write = True  # bound to a reference that may write it
                    elif use["whole"] and len(units) > 1 and u.read and not u.write and \
                            not plain_copy(text, start, span_end):
                        u.write = True
                    for unit in units:
                        tally.add(unit, rel, u, value)
    for (rel_def, _), uses in HELPER_USES.items():
        for use in uses:
            if not use.get("called") and not use["returned"]:
                for unit in use["units"]:  # never called by name: any element
                    tally.add(unit, rel_def, use["u"], whole=False)


def self_update(text, start, end):
    """Whether text[start:end] is read on the right of its own assignment
    (`X = X * a + b;`, `F.set(F.get() + 1)`)."""
    name = text[start:end]
    k = max(text.rfind(";", 0, start), text.rfind("{", 0, start), text.rfind("}", 0, start))
    stmt = text[k + 1:start]
    if name not in stmt:
        return False
    if re.match(r"^\s*" + re.escape(name) + r"\s*=(?!=)", stmt):
        return True
    return bool(re.match(r"^\s*" + re.escape(name) + r"\s*\.\s*set\s*\(", stmt)) and \
        re.match(r"\s*\.\s*get\s*\(", text[end:end + 12]) is not None


def is_returned(text, start, end):
    """Whether text[start:end] is what a return statement returns (itself or
    as a branch of ?:)."""
    t = ternary_context(text, start, end)
    s0, e0 = (t[0], t[1]) if t else (start, end)
    k = s0 - 1
    while k >= 0 and text[k] in " \t\n":
        k -= 1
    if t:
        return re.match(r"\s*return\b", text[s0:]) is not None or \
            re.search(r"\breturn$", text[max(0, k - 6):k + 1]) is not None
    return re.search(r"\breturn$", text[max(0, k - 6):k + 1]) is not None and \
        re.match(r"\s*;", text[e0:e0 + 4]) is not None


def plain_copy(text, start, end):
    """The whole value is only copied from: `x = Var;`, `Var == y`, sizeof."""
    k = start - 1
    while k >= 0 and text[k] in " \t\n":
        k -= 1
    rest = text[end:end + 4].lstrip()
    return (text[k] == "=" and text[k - 1] not in "=!<>" and rest.startswith(";")) or \
        rest.startswith("==") or rest.startswith("!=")


def bind_alias(text, start, end, g, field, local_aliases):
    """A local reference or pointer bound to the global (or one field of it)."""
    line_start = max(text.rfind(";", 0, start), text.rfind("{", 0, start),
                     text.rfind("}", 0, start), text.rfind("(", 0, start))
    am = ALIAS_RE.search(text[line_start:start])
    if not am:
        return False
    j = skip_brackets(text, end)
    fm = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")", text[j:j + 80])
    if fm and g.fields and field is None and fm.group(1) in g.fields:
        field = fm.group(1)
        j = skip_brackets(text, j + fm.end())
    if not re.match(r"\s*;", text[j:j + 5]):
        return False
    local_aliases.append((am.group(3), g, field, bool(am.group(1)), start, scope_end(text, start)))
    return True


def scan(files, globals_):
    tally = Tally()
    aliases = {}  # header-level reference aliases: name -> (global, field or None)
    for g in globals_.values():
        if g.alias_of:
            m = re.match(r"(" + IDENT + r")\s*(?:\[[^\]]*\])?\s*(?:\.\s*(" + IDENT + r"))?\s*$", g.alias_of)
            if m and m.group(1) in globals_:
                aliases[g.name] = (globals_[m.group(1)], m.group(2))
    token_re = re.compile(r"(?<![\w.>:])(?:zu::)?(" + IDENT + r")\b")
    for rel, text in files.items():
        local_aliases = []  # (name, global, field, const, scope start, scope end)
        for m in token_re.finditer(text):
            name = m.group(1)
            start, end = m.start(1), m.end(1)
            g = globals_.get(name)
            line_start = text.rfind("\n", 0, start) + 1
            tb = TOP_BINDING_RE.match(text, line_start)
            if tb and (tb.group(1) or tb.group(2)) in aliases and text.find(";", line_start) > start:
                continue  # the binding of a global reference is no use of its target
            if name in aliases:
                tg, field = aliases[name]
                if is_definition(text, start, globals_[name]) or text[start - 1:start] == "&":
                    continue  # the declaration or the binding itself
                if field:
                    u = classify(text, start, skip_brackets(text, end))
                    tally.add(tg.name + "." + field, rel, u)
                else:
                    record_use(tally, tg, rel, text, start, end)
                continue
            if g is None:
                for la in reversed(local_aliases):
                    if la[0] == name and la[4] <= start < la[5]:
                        _, tg, field, const = la[:4]
                        if bind_alias(text, start, end, tg, field, local_aliases):
                            break
                        if const:
                            u = Use()
                            u.read = True
                            units = [tg.name + "." + field] if field else (
                                [tg.name + "." + f for f in tg.fields] if tg.fields else [tg.name])
                            if tg.fields and not field:
                                mm = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")",
                                              text[skip_brackets(text, end):][:80])
                                if mm and mm.group(1) in tg.fields:
                                    units = [tg.name + "." + mm.group(1)]
                            for unit in units:
                                tally.add(unit, rel, u)
                        elif field:
                            u = classify(text, start, skip_brackets(text, end))
                            tally.add(tg.name + "." + field, rel, u)
                        else:
                            record_use(tally, tg, rel, text, start, end)
                        break
                continue
            if g.alias_of:
                continue
            if is_definition(text, start, g):
                continue
            if bind_alias(text, start, end, g, None, local_aliases):
                continue
            record_use(tally, g, rel, text, start, end)
    return tally


def units_of(globals_):
    for g in globals_.values():
        if g.alias_of:
            continue
        if g.fields:
            for f in g.fields:
                yield g.name + "." + f, g
        else:
            yield g.name, g


def judge(unit, reads, writes, clears):
    """What is missing of a value with these readers, writers and clears."""
    writes = set(writes)
    # a clear counts as a writer only outside the files that read the value
    writes |= clears - reads
    writes -= {f for (un, f) in DEAD_WRITES if un == unit}
    if reads and not writes:
        return "read, nothing writes", sorted(reads)
    if writes and not reads:
        return "written, nothing reads", sorted(writes)
    if not reads and not writes:
        return "neither read nor written", sorted(clears)
    return None


def findings(globals_, tally):
    found = {}
    for unit, g in units_of(globals_):
        j = judge(unit, tally.reads.get(unit, set()), tally.writes.get(unit, set()),
                  tally.clears.get(unit, set()))
        if j:
            found[unit] = (j[0], j[1], g.header)
    # An element named by a constant index is a value of its own: its uses,
    # with the array's uses by a variable index or as a whole.
    el, other = tally.elements, tally.others
    owners = dict(units_of(globals_))
    for element in sorted(set(el.reads) | set(el.writes) | set(el.clears)):
        unit = element[:element.index("[")]
        if unit in found or unit not in owners:
            continue
        j = judge(unit, el.reads.get(element, set()) | other.reads.get(unit, set()),
                  el.writes.get(element, set()) | other.writes.get(unit, set()),
                  el.clears.get(element, set()) | other.clears.get(unit, set()))
        if j:
            found[element] = (j[0], j[1], owners[unit].header)
    return found


WHY = None


def main():
    global WHY, ROOT
    if "--why" in sys.argv:
        WHY = sys.argv[sys.argv.index("--why") + 1]
    if "--root" in sys.argv:
        ROOT = os.path.abspath(sys.argv[sys.argv.index("--root") + 1])
    files = read_sources()
    structs = parse_structs(files)
    globals_ = parse_globals(files, structs)
    find_ref_takers(files, STRUCT_DECLS)
    parse_functions(files)
    parse_constants(files)
    tally = scan(files, globals_)
    resolve_helpers(files, tally)
    found = findings(globals_, tally)
    show_all = "--all" in sys.argv[1:]
    bad = 0
    for unit in sorted(found):
        what, where, header = found[unit]
        if unit in EXPLAINED:
            if show_all:
                print(f"listed   {unit}: {what} ({', '.join(where)}) -- {EXPLAINED[unit]}")
            continue
        bad += 1
        print(f"UNEXPLAINED {unit} ({header}): {what}; used in {', '.join(where)}")
    for unit in sorted(set(EXPLAINED) - set(found)):
        bad += 1
        print(f"STALE list entry {unit}: it now has its writer and reader (or is gone); "
              "remove it from EXPLAINED in scripts/check_wiring.py")
    for (unit, f), why in sorted(DEAD_WRITES.items()):
        if f not in tally.writes.get(unit, set()) | tally.clears.get(unit, set()):
            bad += 1
            print(f"STALE dead write {unit} in {f}: that file no longer writes it")
    n_units = sum(1 for _ in units_of(globals_))
    if bad:
        print(f"check_wiring: {bad} problem(s) among {n_units} module values "
              f"({len(found)} without writer or reader)")
        return 1
    print(f"check_wiring: ok, {n_units} module values, {len(found)} listed without writer or reader")
    return 0


if __name__ == "__main__":
    sys.exit(main())
