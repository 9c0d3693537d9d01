#!/usr/bin/env python3
"""Every input has its writer: lists the module-wide state of the gauge module
that the module reads and nothing writes, or writes and nothing reads.

The module's globals are taken from the declarations in gauge_module's
headers (`extern` variables, `inline` variables, the named fields of
Electrics_sys); a global of a record type declared there is looked at field
by field. Every use in the sources of the module, simhost and the platform
is classed as a read, a write or both; test files (tests/, *_test.cpp, the
test-support headers) are not looked at. A use the script cannot class (the
address or a reference handed to a function, a whole record copied) counts
as both, so a finding is always a real one.

Not counted as writers:
  - a clear (a store of zero) in a file that also reads the value: the
    reader's own clear of a request it consumes;
  - a count-down (--, -= 1, ConsumeTrigger, CountDownToOne): the consumer's
    own step of a trigger someone else must arm;
  - the writes named in DEAD_WRITES below.

Each finding must be in EXPLAINED with one line on why it has no writer or
reader; an entry that no longer matches a finding fails as stale.

Usage: scripts/check_wiring.py [--all]   (--all also prints the explained)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

NO_READER = "the design names no reader"
NO_WRITER = "the design names no writer"
HOST_ONLY = "host value kept for a reader the design does not name"
WORKING = "a working value of its step; the design names no other reader"

# name -> why it has no writer (read) or no reader (written).
EXPLAINED = {
    "AirConditioningState.MeanOutletTemperature": WORKING,
    "AltGearState.nose_door": "the design's panels set no alternate-gear word (the gear's own door word is GearStates)",
    "AltGearState.pump": "the design's Alternate Gear Pump has no mouse rectangles: no control sets it",
    "Altimeter1FlagVisible": "set by the instructor's avionics item; the design names no reader",
    "AmbientSecondValue": HOST_ONLY,
    "Autofeather.refresh": "the design's autofeather panel refreshes from other words; this build's from its picture key",
    "Autofeather.uptrim_had": WORKING,
    "BatTempTestSerial": "bookkeeping of the battery-temperature test's redraw; nothing else needs it",
    "BladeLocatorAttempts": "count of the blade-angle search, kept for diagnosis",
    "CabinPressureResetRequest": "raised once at load; the design's pressurisation panel has no reset control",
    "CduHoldArmed": "set by PROCEED and cleared by CONTINUE HOLD; the design names no reader",
    "CduInfoRecord": "the design says no page switches to the waypoint information page",
    "CduListCategory": "the design says nothing changes it: the LIST page shows category 0",
    "EPIC_OUTPUT_SLOWDOWN": "hardware output queue the design never enables (a host this platform lacks)",
    "ElevatorTrimHostValue": HOST_ONLY,
    "EngineHostValue702": HOST_ONLY,
    "EngineHostValueA": HOST_ONLY,
    "EngineHostValueB": HOST_ONLY,
    "ExteriorNavOrBeaconLights": WORKING,
    "FeatureDisableMask": "all steps run while it is 0; the design names no writer",
    "FgcAdvisoryHostValue": "token 834 is kept for the advisories, none of whose steps uses it",
    "FgcServoFault": "servo fault bytes no failure of the design sets",
    "FireProtectionState.Charge": "bottles start charged; discharging is the reader's own, the design has no recharge",
    "FireProtectionState.FlashPhase": WORKING,
    "GearAltExtensionCountdown": NO_WRITER,
    "GearInhibitGuard": "the design says no panel handler is wired to it",
    "GearInhibitSwitch": "the design says no panel handler is wired to it",
    "HardwareOutputHoldoff": "hold-off of external cockpit hardware output (a host this platform lacks)",
    "HostFeed31E8": "read every 4th host pass as the design asks; it names no reader",
    "HostSpeedValue": HOST_ONLY,
    "HostTickCount": HOST_ONLY,
    "HostValue325": HOST_ONLY,
    "HostValue369": HOST_ONLY,
    "HydraulicsState.Consumer16Copy": WORKING,
    "HydraulicsState.PtuRunning": WORKING,
    "IceProtectionState.BootTimer": WORKING,
    "IceProtectionState.PropHeaterSwitch": "the design's anti-ice panel has no control left for it (docs/aircraft-systems.md)",
    "IceProtectionState.PropTimer": WORKING,
    "IceProtectionState.WindshieldPanelSwitch": "the design's anti-ice panel has no control left for it (docs/aircraft-systems.md)",
    "InstructorDisplayValues.prop_ground_lamp": NO_WRITER,
    "JoystickDisconnectBits": "the design's joystick input names no control-disconnect bits",
    "JoystickSampleAileron": "joystick sample kept for diagnosis; the axes are sent directly",
    "JoystickSampleElevator": "joystick sample kept for diagnosis; the axes are sent directly",
    "JoystickSampleRudder": "joystick sample kept for diagnosis; the axes are sent directly",
    "KeyEventPanelWords": "the design names no panel that writes the two on/off word pairs",
    "ModuleActive": "1 from install until kill; the design names no reader",
    "MagVarAnnualChange.declination_change": "output of the magnetic model the design does not use",
    "MagVarAnnualChange.grid_variation": "output of the magnetic model the design does not use",
    "MagVarAnnualChange.inclination_change": "output of the magnetic model the design does not use",
    "MagVarAnnualChange.intensity_change": "output of the magnetic model the design does not use",
    "NetServerAddressShare": "fixed bound of the instructor server (16 places per address)",
    "NetServerHandshakeTimeoutMs": "fixed bound of the instructor server (10 s)",
    "NetServerMaxConnections": "fixed bound of the instructor server (64)",
    "NetServerMaxHandshakes": "fixed bound of the instructor server (64 handshakes)",
    "NetServerPort": "fixed port of the instructor server (2660)",
    "NetServerSilentPeerMs": "fixed bound of the instructor server (30 s)",
    "NhTarget": WORKING,
    "NoseGearAltDoorGuard": "the design says no panel handler is wired to it",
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
    "SystemTimers.first": "no handler of the design's engine-control and fuel panels arms it; they refresh from their keys",
    "TcasSlotsRead": WORKING,
    "TcasTrafficCount": "the traffic step walks the slots itself by the slot count; the count changes nothing",
    "TrimDisplayCountdown": NO_READER + " for the trim display countdown",
    "TrimInhibit": "no failure code reaches 400 and the instructor panel offers no trim failure",
    "TrimRunValue": NO_READER + " for the trim run value",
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
            if meth in ("store", "set", "fill") and ZERO_RE.match(text[arg_start:arg_start + 40]):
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
    def __init__(self):
        self.reads = {}    # unit -> set of files
        self.writes = {}   # unit -> set of files
        self.clears = {}   # unit -> set of files

    def add(self, unit, rel, u):
        if WHY and unit.split(".")[0] == WHY:
            print(f"  {unit} in {rel}: read={u.read} write={u.write} clear={u.clear} consume={u.consume}")
        if u.read:
            self.reads.setdefault(unit, set()).add(rel)
        if u.write and not u.consume:
            (self.clears if u.clear else self.writes).setdefault(unit, set()).add(rel)


def scope_end(text, pos):
    """End of the block that holds pos (the file's end at namespace scope)."""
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


def is_definition(text, start, g):
    line_start = text.rfind("\n", 0, start) + 1
    prefix = text[line_start:start]
    base = re.sub(r"[*&]+$", "", g.type).split("::")[-1].split("<")[0]
    if base not in prefix or re.search(r"\b(return|case|else|throw|sizeof)\b", prefix):
        return False
    return re.match(r"^\s*(?:static\s+|inline\s+|extern\s+|constinit\s+)*" +
                    r"(?:(?:std|zu|gauge|platform)::)*[A-Za-z_][\w:]*(?:<[^;]*>)?\s*[*&]?\s*$", prefix) and \
        not re.search(r"\breturn\s*$|\belse\s*$", prefix)


def record_use(tally, g, rel, text, start, end, unit_text_end_cb=None):
    """A use of global g (or of an alias of it) spanning text[start:end]."""
    j = skip_brackets(text, end)
    units = [g.name]
    whole = j == end and g.is_array
    if g.fields:
        m = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")", text[j:j + 80])
        if m and m.group(1) in g.fields:
            field = m.group(1)
            j = skip_brackets(text, j + m.end())
            units = [g.name + "." + field]
        else:
            units = [g.name + "." + f for f in g.fields]
            whole = True
    else:
        m = re.match(r"\s*(?:\.|->)\s*(" + IDENT + r")\b(?!\s*\()", text[j:j + 80])
        if m:
            j = skip_brackets(text, j + m.end())
    u = classify(text, start, j)
    if g.type == "ElectricsField" and not re.match(r"\s*\.\s*(get|set)\s*\(", text[end:end + 20]):
        u.read = u.write = True  # the field itself handed to a helper or a table
    if whole and u.read and not u.write and not plain_copy(text, start, j):
        u.write = True  # handed on whole: whoever takes it may write it
    for unit in units:
        tally.add(unit, rel, u)
    return units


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


def findings(globals_, tally):
    found = {}
    for unit, g in units_of(globals_):
        reads = tally.reads.get(unit, set())
        writes = set(tally.writes.get(unit, set()))
        # a clear counts as a writer only outside the files that read the value
        writes |= tally.clears.get(unit, set()) - reads
        dead = {f for (un, f) in DEAD_WRITES if un == unit}
        writes -= dead
        if reads and not writes:
            found[unit] = ("read, nothing writes", sorted(reads), g.header)
        elif writes and not reads:
            found[unit] = ("written, nothing reads", sorted(writes), g.header)
    return found


WHY = None


def main():
    global WHY
    if "--why" in sys.argv:
        WHY = sys.argv[sys.argv.index("--why") + 1]
    files = read_sources()
    structs = parse_structs(files)
    globals_ = parse_globals(files, structs)
    find_ref_takers(files, STRUCT_DECLS)
    tally = scan(files, globals_)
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
