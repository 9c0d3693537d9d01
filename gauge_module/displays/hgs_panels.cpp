/*
 * Drives the HGS control panel's text, the RASU speed readout, the HGS annunciator lamps and the
 * HUD on/off switch; it draws from the HGS state and computes no guidance. The HGS and RASU
 * gauges, their VC twins and the RASU touch gauge all go through SurfacePanelService, which maps
 * each drawn surface onto its design grid once, refreshes element visibility when the radio
 * refresh countdown fires, and repaints only when a key built from the displayed state changes.
 * Mouse handlers only raise key bytes or store the digit key and play a click; HgsUpdate acts on
 * them on the tick thread. The persisted mode words, entries, RASU speed and HUD flag are saved
 * and restored here with range checks.
 */
#include "displays/hgs_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/electrical_system.h"
#include "core/flight_persistence.h"
#include "core/host_panel_services.h"
#include "core/radio_altitude_alerting.h"
#include "core/shared_maths.h"
#include "displays/efis_resources.h"
#include "displays/head_up_guidance.h"
#include "displays/hgs_panels_art.h"
#include "instruments/gauge_framework.h"
#include "panels/panel_elements.h"

namespace zu {

// HUD switch position, 0 or 1; toggled by HudSwitch and saved with the flight.
uint8_t HGS_HGS_HUD_show_flag = 0;
// The one state that all four RASU touch sectors hand to TouchZoneDirection.
int32_t RasuTouchSector = 0;

namespace {

namespace ha = hgs_art;

constexpr int32_t kKeyPan = 1333;
constexpr int32_t kSwitchPan = 341;
// Scaled channel by channel in HgsPanelColour.
constexpr uint32_t kPanelYellow = 0x0000FFFF;
constexpr uint32_t kSurface = gauge::kImageDrawnSurface;
constexpr char kDegreeSign = '\xB0';

// Element numbers.
constexpr int32_t kOverlay = 0;
constexpr int32_t kElevationLight = 1;
constexpr int32_t kSlopeLight = 2;
constexpr int32_t kSpare = 3;
constexpr int32_t kHgsText = 4;
// Each chain numbers from its own overlay at 0, so the RASU readout and the first lamp are both 1
// in their own chains.
constexpr int32_t kRasuReadout = 1;
constexpr int32_t kAnnFlare = 1;
constexpr int32_t kAnnApchWarn = 2;
constexpr int32_t kAnnAiii = 3;
constexpr int32_t kHudOn = 1;
constexpr int32_t kHudOff = 2;

// The order must match the element numbers above; element 4 is the drawn surface the text is
// painted on. The panel and VC chains share this spec.
constexpr ImageSpec kHgsSpec[5] = {
    {ha::kHgsFaceLit, 0, 0, kLitCopy},
    {ha::kHgsElevationLight, ha::kHgsElevationLightBox.x, ha::kHgsElevationLightBox.y,
     kStartHidden},
    {ha::kHgsSlopeLight, ha::kHgsSlopeLightBox.x, ha::kHgsSlopeLightBox.y, kStartHidden},
    {ha::kHgsSpare, ha::kHgsSpareBox.x, ha::kHgsSpareBox.y, kStartHidden},
    {ha::kHgsScreen, ha::kHgsScreenBox.x, ha::kHgsScreenBox.y, kSurface},
};
constexpr ImageSpec kRasuSpec[2] = {
    {ha::kRasuFaceLit, 0, 0, kLitCopy},
    {ha::kRasuScreen, ha::kRasuScreenBox.x, ha::kRasuScreenBox.y, kSurface},
};
constexpr ImageSpec kAnnSpec[4] = {
    {ha::kAnnFaceLit, 0, 0, kLitCopy},
    {ha::kAnnFlare, ha::kAnnLamps[0].x, ha::kAnnLamps[0].y, kStartHidden},
    {ha::kAnnApchWarn, ha::kAnnLamps[1].x, ha::kAnnLamps[1].y, kStartHidden},
    {ha::kAnnAiii, ha::kAnnLamps[2].x, ha::kAnnLamps[2].y, kStartHidden},
};
// The base has no flags, so it always shows; HudVisibility shows exactly one of the on and off
// pictures.
constexpr ImageSpec kHudSpec[3] = {
    {ha::kHudBase, 0, 0, 0},
    {ha::kHudOn, 0, 0, kStartHidden},
    {ha::kHudOff, 0, 0, kStartHidden},
};

// The panel and VC chains are separate objects, so each gauge's visibility stays its own.
constinit ImageChain<5> gHgs = MakeImageChain(&gHgs, kHgsSpec);
constinit ImageChain<5> gHgsVc = MakeImageChain(&gHgsVc, kHgsSpec);
constinit ImageChain<2> gRasu = MakeImageChain(&gRasu, kRasuSpec);
constinit ImageChain<2> gRasuVc = MakeImageChain(&gRasuVc, kRasuSpec);
// The touch gauge reuses the RASU spec but has its own mouse rectangles.
constinit ImageChain<2> gRasuTouch = MakeImageChain(&gRasuTouch, kRasuSpec);
constinit ImageChain<4> gAnn = MakeImageChain(&gAnn, kAnnSpec);
constinit ImageChain<3> gHud = MakeImageChain(&gHud, kHudSpec);

// A gauge that paints a drawn surface: its header, VC flag, set-up flag and
// the surface (and size) the set-up was made for.
struct SurfaceGauge {
    gauge::GaugeHeader* header = nullptr;
    uint8_t is_vc = 0;
    // True at start and after a kill, so the next draw sets up the surface again.
    bool setup_pending = true;
    gauge::DrawingSurface* surface = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Invalidated by SurfaceSetUp, so a newly set-up surface is always painted.
    RepaintKey last_key{};  // the picture on the surface
};
// One per surface gauge; each callback passes its own to SurfacePanelService.
SurfaceGauge gHgsGauge, gHgsVcGauge, gRasuGauge, gRasuVcGauge, gRasuTouchGauge;
gauge::GaugeHeader* gAnnHeader = nullptr;
gauge::GaugeHeader* gHudHeader = nullptr;
// The annunciator gauge's VC flag from its latest update, used for the overlay's lighting.
uint8_t gAnnVc = 0;

platform::DrawContext* ContextOf(const gauge::DrawingSurface* s) {
    return static_cast<platform::DrawContext*>(s->context);
}

// The mapping of a surface onto its design grid, once per surface (again
// after a kill, or when the host hands over another surface).
bool SurfaceSetUp(SurfaceGauge& g, gauge::DrawingSurface* s, int32_t grid_w, int32_t grid_h) {
    // A missing context or a non-positive size makes the draw skip this pass.
    if (s == nullptr || s->context == nullptr || s->width <= 0 || s->height <= 0) return false;
    // A different surface or a changed size forces a new set-up even when none is pending.
    const bool other = g.surface != s || g.width != s->width || g.height != s->height;
    if (!g.setup_pending && !other) return true;
    // While the EFIS resources are not ready the set-up stays pending and is tried again on the
    // next draw.
    if (!EfisResourcesReady()) return false;
    platform::DrawContext* dc = ContextOf(s);
    g.width = s->width;
    g.height = s->height;
    platform::DrawSetRop2(dc, platform::DrawRop2::MergePen);
    platform::DrawSetBkMode(dc, false);
    // After this the paint routines work in design-grid coordinates whatever the surface's pixel
    // size.
    platform::DrawSetMapping(dc, grid_w, grid_h, s->width, s->height);
    g.surface = s;
    g.setup_pending = false;
    g.last_key.valid = false;
    return true;
}

void Background(platform::DrawContext* dc, int32_t w, int32_t h) {
    // Filling the whole grid clears the previous picture before any text is written.
    platform::DrawFillRectBrush(dc, {0, 0, w, h}, EfisBrushes[kEfisVariable]);
}

void Text(platform::DrawContext* dc, int32_t x, int32_t y, const char* text) {
    platform::DrawTextOut(dc, x, y, text, static_cast<int32_t>(std::strlen(text)));
}

// Mode 0 and any value outside 1..4 give null, and callers then write nothing.
const char* ModeName(int32_t mode) {
    switch (mode) {
        case kHgsModePri:
            return "PRI";
        case kHgsModeAiii:
            return "AIII";
        case kHgsModeImc:
            return "IMC";
        case kHgsModeVmc:
            return "VMC";
        default:
            return nullptr;
    }
}

bool CursorShown(int32_t max_digits) {
    // Shown on odd blink counts only after a digit is typed and while room remains; with the
    // three-digit slope entry and three digits typed, no cursor.
    return (HgsBlinkCounter & 1) != 0 && HgsEntryTyped != 0 && HgsEntryLength < max_digits;
}

int32_t TypedLength() {
    // Turns -1 (before the first entry) into 0 and caps the length at 15 so indexes stay inside
    // HgsEntryText.
    return HgsEntryLength < 0 ? 0 : std::min<int32_t>(HgsEntryLength, kHgsEntryTextSize - 1);
}

void ElevationLine(platform::DrawContext* dc) {
    char line[40];
    if (HgsElevationEntry != 0) {
        // The precision caps the copy at 15 characters even without a terminator; typing 1 then 2
        // shows "EL>12" plus "_" on cursor passes.
        std::snprintf(line, sizeof line, "EL>%.*s%s", static_cast<int>(kHgsEntryTextSize - 1),
                      HgsEntryText, CursorShown(kHgsElevationDigits) ? "_" : "");
    } else {
        // Outside an entry the set value shows, e.g. "E 543FT".
        std::snprintf(line, sizeof line, "E %dFT", HGS_HGS_elevation_set);
    }
    Text(dc, 4, 38, line);
}

void SlopeLine(platform::DrawContext* dc) {
    char line[40];
    if (HgsSlopeEntry == 0) {
        // A non-finite angle shows as 0.00; -3.0 shows as "-3.00" with the degree sign.
        const double angle = std::isfinite(HGS_HGS_gs_slope_angle) ? HGS_HGS_gs_slope_angle : 0.0;
        std::snprintf(line, sizeof line, "%4.2f%c", angle, kDegreeSign);
    } else {
        // ">-" d "." d d, the cursor at the next digit's place.
        const int32_t n = TypedLength();
        const bool cursor = CursorShown(kHgsSlopeDigits);
        int k = 0;
        line[k++] = '>';
        line[k++] = '-';
        line[k++] = n > 0 ? HgsEntryText[0] : (cursor ? '_' : ' ');
        line[k++] = '.';
        // Stops at the first untyped place, where only the cursor may stand.
        for (int32_t i = 1; i < kHgsSlopeDigits; ++i) {
            if (i < n) {
                line[k++] = HgsEntryText[i];
            } else {
                if (i == n && cursor) line[k++] = '_';
                break;
            }
        }
        line[k] = '\0';
    }
    Text(dc, 4, 55, line);
}

void ApplyHgsVisibility(gauge::ElementHeader* first, uint8_t is_vc) {
    const ElementList list(first);
    // The overlay is lit by circuit 2 as judged for this gauge's VC flag; the entry lights follow
    // the entry bytes.
    ShowElement(list, kOverlay, PanelLit(PanelLightingCircuit2.get(), is_vc));
    ShowElement(list, kElevationLight, HgsElevationEntry != 0);
    ShowElement(list, kSlopeLight, HgsSlopeEntry != 0);
    ShowElement(list, kSpare, false);
}

void ApplyRasuVisibility(gauge::ElementHeader* first, uint8_t is_vc) {
    ShowElement(first, kOverlay, PanelLit(PanelLightingCircuit2.get(), is_vc));
}

// The HGS and RASU gauges' services. `draw_on_vc`: the touch gauge paints
// whatever its parameters.
template <int32_t GridW, int32_t GridH>
void SurfacePanelService(SurfaceGauge& g, gauge::ElementHeader* first, gauge::ElementHeader* text,
                         gauge::GaugeHeader* gauge, int32_t service,
                         void (*visibility)(gauge::ElementHeader*, uint8_t),
                         void (*paint)(platform::DrawContext*),
                         void (*picture_key)(RepaintKeyBuilder&)) {
    // Services outside install..kill are ignored; the last non-null header is kept.
    if (service < gauge::kServiceInstall || service > gauge::kServiceKill) return;
    if (gauge != nullptr) g.header = gauge;
    switch (service) {
        case gauge::kServiceUpdate:
            g.is_vc = GaugeIsVcFrom(gauge);
            // An electrical change arms the radio refresh, so visibility is re-evaluated when that
            // countdown fires.
            if (ConsumeElectricalChange()) ArmRefresh(kRefreshRadios);
            if (CountdownTick(&RefreshCountdown[kRefreshRadios])) visibility(first, g.is_vc);
            break;
        case gauge::kServiceDraw: {
            g.is_vc = GaugeIsVcFrom(gauge);
            gauge::DrawingSurface* s = text->surface;
            if (!SurfaceSetUp(g, s, GridW, GridH)) break;
            platform::DrawContext* dc = ContextOf(s);
            // The picture on the surface stays while its key does.
            RepaintKeyBuilder key;
            picture_key(key);
            // Painting happens only when the state key differs from the one recorded for the
            // surface.
            if (RepaintNeeded(g.last_key, key.Key())) {
                platform::DrawBeginPaint(dc);
                paint(dc);
                text->image_flags &= ~gauge::kImageOnScreen;
            }
            break;
        }
        case gauge::kServiceKill:
            // After a kill the next draw runs the set-up again even on the same surface.
            g.setup_pending = true;
            g.surface = nullptr;
            break;
        default:
            break;
    }
}

void HgsVisibility(gauge::ElementHeader* first, uint8_t is_vc) {
    ApplyHgsVisibility(first, is_vc);
}

// The touch overlay follows circuit 2 alone; the VC flag is ignored.
void RasuTouchVisibility(gauge::ElementHeader* first, uint8_t) {
    ShowElement(first, kOverlay, PanelLightingCircuit2.get() != 0);
}

// --- Mouse handlers ---------------------------------------------------------------

// Each key's click starts from its beginning, also while the last one still
// sounds.
void KeyClick() {
    // Arms the radio refresh so the entry lights are re-evaluated after the tick takes the key.
    ArmRefresh(kRefreshRadios);
    PlayClickFromStart(&SoundSet[kSoundClickTiny], kKeyPan);
}

template <std::atomic<uint8_t> HgsKeyPressRecord::*Key>
int32_t KeyHandler(gauge::Point*, uint32_t) {
    (HgsKeyPress.*Key).store(1, std::memory_order_release);
    KeyClick();
    return 0;
}

template <int32_t Digit>
int32_t DigitHandler(gauge::Point*, uint32_t) {
    // Only one digit per tick: a later digit before the tick replaces an earlier one.
    HgsDigitKey.store(Digit, std::memory_order_release);
    KeyClick();
    return 0;
}

template <int32_t Sector>
int32_t SectorHandler(gauge::Point* p, uint32_t flags) {
    // A positive direction acts as the speed-up key, a negative one as speed-down, zero does
    // nothing.
    const int32_t direction = TouchZoneDirection(&RasuTouchSector, Sector, 4);
    if (direction > 0) return KeyHandler<&HgsKeyPressRecord::rasu_up>(p, flags);
    if (direction < 0) return KeyHandler<&HgsKeyPressRecord::rasu_down>(p, flags);
    return 0;
}

int32_t HudSwitch(gauge::Point*, uint32_t) {
    // Arms the overhead refresh so HudVisibility shows the new picture on the next update.
    HGS_HGS_HUD_show_flag = HGS_HGS_HUD_show_flag == 0 ? 1 : 0;
    ArmRefresh(kRefreshOverhead);
    PlayClickFromStart(&SoundSet[kSoundClickSwitchSmall], kSwitchPan);
    return 0;
}

constexpr gauge::MouseRect Rect(const ha::Box& b, uint32_t cursor, uint32_t events,
                                gauge::MouseHandler handler) {
    return MouseChild(b.x, b.y, b.width, b.height, cursor, events, handler);
}
// The index selects the key's box from the art's key table.
constexpr gauge::MouseRect HgsKey(int index, gauge::MouseHandler handler) {
    return Rect(ha::kHgsKeys[index].box, kCursorHand, kClick, handler);
}

using K = HgsKeyPressRecord;
// One macro fills both the panel and VC arrays identically; digits 1..9 are keys 4..12, enter 13
// and digit 0 is key 14.
#define ZU_HGS_PANEL_RECTS                                                                        \
    MouseParent(ha::kHgsSize.width, ha::kHgsSize.height), HgsKey(0, KeyHandler<&K::transfer>),    \
        HgsKey(1, KeyHandler<&K::cycle>), HgsKey(2, KeyHandler<&K::elevation>),                   \
        HgsKey(3, KeyHandler<&K::slope>), HgsKey(4, DigitHandler<1>), HgsKey(5, DigitHandler<2>), \
        HgsKey(6, DigitHandler<3>), HgsKey(7, DigitHandler<4>), HgsKey(8, DigitHandler<5>),       \
        HgsKey(9, DigitHandler<6>), HgsKey(10, DigitHandler<7>), HgsKey(11, DigitHandler<8>),     \
        HgsKey(12, DigitHandler<9>), HgsKey(13, KeyHandler<&K::enter>),                           \
        HgsKey(14, DigitHandler<0>), HgsKey(15, KeyHandler<&K::test>),                            \
        HgsKey(16, KeyHandler<&K::clear>), HgsKey(17, KeyHandler<&K::bright>),                    \
        HgsKey(18, KeyHandler<&K::dark>), MouseEnd()

// Shared by the RASU panel and the touch gauge.
#define ZU_RASU_BRIGHTNESS_RECTS                                                          \
    Rect(ha::kRasuBrightDown, kCursorDecrease, kClick, KeyHandler<&K::rasu_bright_down>), \
        Rect(ha::kRasuBrightUp, kCursorIncrease, kClick, KeyHandler<&K::rasu_bright_up>)

// The speed keys take held-click events, the brightness keys plain clicks.
#define ZU_RASU_PANEL_RECTS                                                               \
    MouseParent(ha::kRasuSize.width, ha::kRasuSize.height),                               \
        Rect(ha::kRasuSpeedDown, kCursorDecrease, kHeldClick, KeyHandler<&K::rasu_down>), \
        Rect(ha::kRasuSpeedUp, kCursorIncrease, kHeldClick, KeyHandler<&K::rasu_up>),     \
        ZU_RASU_BRIGHTNESS_RECTS, MouseEnd()

// --- Saved flight -----------------------------------------------------------------

bool ModeValid(int32_t v) {
    return v >= kHgsModeNone && v <= kHgsModeVmc;
}

}  // namespace

// Each of the three low bytes is scaled by brightness/256 and cut to its high nibble: a 255
// channel at brightness 200 gives 199, then 0xC0; at 255 it gives 254, then 0xF0; brightness 0
// gives black.
uint32_t HgsPanelColour(int32_t brightness) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int64_t c = (kPanelYellow >> shift) & 0xFF;
        out |= static_cast<uint32_t>(((c * brightness) / 256) & 0xF0) << shift;
    }
    return out;
}

void HgsTextPaint(platform::DrawContext* dc) {
    Background(dc, kHgsTextGridWidth, kHgsTextGridHeight);
    platform::DrawSetTextAlign(dc, platform::kDrawTaLeft | platform::kDrawTaTop);
    platform::DrawSelectObject(dc, EfisFonts[1]);
    platform::DrawSetTextColour(dc, HgsPanelColour(HgsPanelBrightness));
    // Unpowered, the screen is only cleared, so no text appears.
    if (HgsPowered == 0) return;
    const int32_t a = HGS_HGS_actual_mode;
    const int32_t s = HGS_HGS_stby_mode;
    // With AIII active, "NO AIII" replaces the name while the approach mode is unavailable.
    if (a == kHgsModeAiii) {
        Text(dc, 4, 2, HgsAiiiAvailable != 0 ? "AIII" : "NO AIII");
    } else if (const char* name = ModeName(a)) {
        Text(dc, 4, 2, name);
    }
    if (const char* name = ModeName(s)) Text(dc, 4, 20, name);
    // Offers AIII beside the standby mode when both receivers have a localiser and neither mode is
    // already AIII.
    if (HgsBothIls != 0 && a != kHgsModeAiii && s != kHgsModeAiii) Text(dc, 34, 20, "AIII");
    ElevationLine(dc);
    SlopeLine(dc);
}

void HgsTextKeyAdd(RepaintKeyBuilder& key) {
    // Brightness is in the key, so a brightness change alone repaints.
    key.Pack(DisplayBrightness, HgsPanelBrightness);
    if (HgsPowered == 0) {
        // Unpowered, the key holds nothing else, so entry or mode changes do not repaint the blank
        // screen.
        key.Pack(HgsPowered);
        return;
    }
    // The cursor blinks only while an entry is typed.
    const auto blink = static_cast<uint8_t>(HgsEntryTyped != 0 ? HgsBlinkCounter & 1 : 0);
    key.Pack(HgsPowered, HgsAiiiAvailable, HgsBothIls, HgsElevationEntry, HgsSlopeEntry,
             HgsEntryTyped, blink);
    key.Pack(HGS_HGS_actual_mode, HGS_HGS_stby_mode).Pack(HgsEntryLength, HGS_HGS_elevation_set);
    // The whole entry buffer is in the key, so any change to the typed digits repaints.
    key.Add(HgsEntryText).Pack(HGS_HGS_gs_slope_angle);
}

void RasuReadoutKeyAdd(RepaintKeyBuilder& key) {
    key.Pack(DisplayBrightness, RasuBrightness);
    // The speed counts as 0 when unpowered, matching the blank picture.
    key.Pack(HgsPowered, HgsPowered != 0 ? HGS_RASU_speed : 0);
}

void RasuReadoutPaint(platform::DrawContext* dc) {
    Background(dc, kRasuGridWidth, kRasuGridHeight);
    platform::DrawSelectObject(dc, EfisFonts[3]);
    platform::DrawSetTextAlign(dc, platform::kDrawTaCenter);
    platform::DrawSetTextColour(dc, HgsPanelColour(RasuBrightness));
    if (HgsPowered == 0) return;
    // Below 55 knots, including 0, the readout shows "---".
    char text[16] = "---";
    if (HGS_RASU_speed >= kRasuSpeedMin) std::snprintf(text, sizeof text, "%d", HGS_RASU_speed);
    Text(dc, 32, 4, text);
}

// Each byte count matches its variable's size; the slope angle is a 4-byte float.
void HgsStateSave(const char* path) {
    FlightKeySave(path, "HGS_HGS_actual_mode", &HGS_HGS_actual_mode, 4);
    FlightKeySave(path, "HGS_HGS_stby_mode", &HGS_HGS_stby_mode, 4);
    FlightKeySave(path, "HGS_HGS_elevation_set", &HGS_HGS_elevation_set, 4);
    FlightKeySave(path, "HGS_HGS_gs_slope_angle", &HGS_HGS_gs_slope_angle, 4);
    FlightKeySave(path, "HGS_RASU_speed", &HGS_RASU_speed, 4);
    FlightKeySave(path, "HGS_HGS_HUD_show_flag", &HGS_HGS_HUD_show_flag, 1);
}

void HgsStateLoad(const char* path) {
    // Each restore carries its check: modes 0..4, elevation 0..99999, slope finite within
    // -9.99..0, speed 0 or 55..400.
    FlightKeyRestore(path, "HGS_HGS_actual_mode", HGS_HGS_actual_mode, ModeValid);
    FlightKeyRestore(path, "HGS_HGS_stby_mode", HGS_HGS_stby_mode, ModeValid);
    FlightKeyRestore(path, "HGS_HGS_elevation_set", HGS_HGS_elevation_set,
                     [](int32_t v) { return v >= 0 && v <= kHgsElevationMax; });
    FlightKeyRestore(path, "HGS_HGS_gs_slope_angle", HGS_HGS_gs_slope_angle,
                     [](float v) { return std::isfinite(v) && v >= -9.99f && v <= 0.0f; });
    FlightKeyRestore(path, "HGS_RASU_speed", HGS_RASU_speed, [](int32_t v) {
        return v == 0 || (v >= kRasuSpeedMin && v <= kRasuSpeedMax);
    });
    // The switch is on or off: any non-zero byte is on, kept as 1.
    uint8_t hud = 0;
    // The flag is only overwritten when the restore reports success.
    if (FlightKeyRestore(path, "HGS_HGS_HUD_show_flag", hud, [](uint8_t) { return true; })) {
        HGS_HGS_HUD_show_flag = hud != 0 ? 1 : 0;
    }
}

// Each gauge's element list is its chain's first element followed by a null end.
gauge::ElementHeader* HGS_panelElementList[2] = {&gHgs.e[0], nullptr};
gauge::ElementHeader* HGS_VC_panelElementList[2] = {&gHgsVc.e[0], nullptr};
gauge::ElementHeader* RASU_panelElementList[2] = {&gRasu.e[0], nullptr};
gauge::ElementHeader* RASU_VC_panelElementList[2] = {&gRasuVc.e[0], nullptr};
gauge::ElementHeader* RASU_panel_touchElementList[2] = {&gRasuTouch.e[0], nullptr};
gauge::ElementHeader* HGS_Annunciator_panelElementList[2] = {&gAnn.e[0], nullptr};
gauge::ElementHeader* HGS_HUD_switchElementList[2] = {&gHud.e[0], nullptr};

gauge::MouseRect HGS_panelMouseRect[] = {ZU_HGS_PANEL_RECTS};
gauge::MouseRect HGS_VC_panelMouseRect[] = {ZU_HGS_PANEL_RECTS};
gauge::MouseRect RASU_panelMouseRect[] = {ZU_RASU_PANEL_RECTS};
gauge::MouseRect RASU_VC_panelMouseRect[] = {ZU_RASU_PANEL_RECTS};
gauge::MouseRect RASU_panel_touchMouseRect[] = {
    MouseParent(ha::kRasuSize.width, ha::kRasuSize.height),
    Rect(ha::kRasuSectors[0], kCursorHand, kTouchZone, SectorHandler<0>),
    Rect(ha::kRasuSectors[1], kCursorHand, kTouchZone, SectorHandler<1>),
    Rect(ha::kRasuSectors[2], kCursorHand, kTouchZone, SectorHandler<2>),
    Rect(ha::kRasuSectors[3], kCursorHand, kTouchZone, SectorHandler<3>),
    ZU_RASU_BRIGHTNESS_RECTS,
    MouseEnd()};
// One 31 by 31 click area covers the switch.
gauge::MouseRect HGS_HUD_switchMouseRect[] = {
    MouseParent(ha::kHudSize.width, ha::kHudSize.height),
    MouseChild(0, 0, 31, 31, kCursorHand, kClick, HudSwitch), MouseEnd()};

#undef ZU_HGS_PANEL_RECTS
#undef ZU_RASU_BRIGHTNESS_RECTS
#undef ZU_RASU_PANEL_RECTS

// Each surface callback binds its own SurfaceGauge, chain head and surface element to the shared
// service.
void HgsPanelCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    SurfacePanelService<kHgsTextGridWidth, kHgsTextGridHeight>(
        gHgsGauge, &gHgs.e[0], &gHgs.e[kHgsText], gauge, service, HgsVisibility, HgsTextPaint,
        HgsTextKeyAdd);
}

void HgsVcPanelCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    SurfacePanelService<kHgsTextGridWidth, kHgsTextGridHeight>(
        gHgsVcGauge, &gHgsVc.e[0], &gHgsVc.e[kHgsText], gauge, service, HgsVisibility, HgsTextPaint,
        HgsTextKeyAdd);
}

void RasuPanelCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    SurfacePanelService<kRasuGridWidth, kRasuGridHeight>(
        gRasuGauge, &gRasu.e[0], &gRasu.e[kRasuReadout], gauge, service, ApplyRasuVisibility,
        RasuReadoutPaint, RasuReadoutKeyAdd);
}

void RasuVcPanelCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    SurfacePanelService<kRasuGridWidth, kRasuGridHeight>(
        gRasuVcGauge, &gRasuVc.e[0], &gRasuVc.e[kRasuReadout], gauge, service, ApplyRasuVisibility,
        RasuReadoutPaint, RasuReadoutKeyAdd);
}

// The touch gauge paints the RASU readout but uses its own visibility rule.
void RasuTouchCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    SurfacePanelService<kRasuGridWidth, kRasuGridHeight>(
        gRasuTouchGauge, &gRasuTouch.e[0], &gRasuTouch.e[kRasuReadout], gauge, service,
        RasuTouchVisibility, RasuReadoutPaint, RasuReadoutKeyAdd);
}

namespace {

void AnnunciatorVisibility() {
    gauge::ElementHeader* first = &gAnn.e[0];
    const ElementList list(first);
    // Lamp test: test switch in position 2 with the right essential bus powered lights all three
    // lamps.
    const bool test =
        AnnunciatorTestSwitch.get() == 2 && BusPowered.get(kPoweredRightEssential) != 0;
    const bool warn = HgsApproachWarning != 0;
    ShowElement(list, kOverlay, PanelLit(PanelLightingCircuit3.get(), gAnnVc));
    ShowElement(list, kAnnAiii, (HGS_HGS_actual_mode == kHgsModeAiii && !warn) || test);
    // The flare lamp needs the flare active and the aircraft airborne, and yields to the approach
    // warning.
    ShowElement(list, kAnnFlare, (HgsFlareActive != 0 && OnGround == 0 && !warn) || test);
    // The warning lamp shows only below a 500 radio-altitude readout.
    ShowElement(list, kAnnApchWarn, (warn && RadioAltitudeReadoutValue < 500) || test);
}

void HudVisibility() {
    gauge::ElementHeader* first = &gHud.e[0];
    const ElementList list(first);
    ShowElement(list, kHudOn, false);
    ShowElement(list, kHudOff, false);
    // Both pictures are hidden first so exactly one shows.
    ShowElement(list, HGS_HGS_HUD_show_flag != 0 ? kHudOn : kHudOff, true);
}

}  // namespace

void HgsAnnunciatorCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    switch (service) {
        case gauge::kServiceInstall:
            gAnnHeader = gauge;
            // Arming on install makes an early update evaluate the lamps.
            ArmRefresh(kRefreshEngineInstruments);
            break;
        case kServiceInitialise:
            gAnnHeader = gauge;
            break;
        case gauge::kServiceUpdate:
            gAnnHeader = gauge;
            gAnnVc = GaugeIsVcFrom(gauge);
            if (ConsumeTrigger(&RefreshCountdown[kRefreshAll])) {
                ArmRefresh(kRefreshEngineInstruments);
            }
            // In AIII the lamps are evaluated on every update, since the flare and warning bytes
            // change without arming a refresh.
            if (CountdownTick(&RefreshCountdown[kRefreshEngineInstruments]) ||
                HGS_HGS_actual_mode == kHgsModeAiii) {
                AnnunciatorVisibility();
            }
            break;
        default:
            break;
    }
}

void HgsHudSwitchCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    switch (service) {
        case gauge::kServiceInstall:
        case kServiceInitialise:
            gHudHeader = gauge;
            break;
        case gauge::kServiceUpdate:
            gHudHeader = gauge;
            // Updated only when the overhead countdown fires, which HudSwitch arms.
            if (CountdownTick(&RefreshCountdown[kRefreshOverhead])) HudVisibility();
            break;
        default:
            break;
    }
}

}  // namespace zu
