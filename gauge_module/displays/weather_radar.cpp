/*
 * Simulates a weather radar gauge, from its power state and controls to a coloured picture on its
 * own screen and on two other displays. Each tick, WxRadarUpdate settles power, warm-up and mode;
 * in weather and higher modes, WxPictureBuild turns asynchronously answered weather samples into a
 * polar grid, then a fan image, then a blurred and coloured picture. The picture is
 * double-buffered: BlurAndColour writes the back image and publishes it through WxPictureShown and
 * WxPictureSerial, and drawers read WxPictureFront. The gauge callback sets up the drawing
 * surface, hides and shows the panel elements, and paints when WxRedraw asks for it. Mouse
 * rectangles route clicks to WxControlPress and WxRangeKey, which only change state; the next
 * update and paint act on it.
 */
#include "displays/weather_radar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/electrical_system.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/module_frame.h"
#include "core/shared_maths.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"
#include "displays/efis_display_gauges.h"
#include "displays/efis_resources.h"
#include "displays/repaint_key.h"
#include "instruments/gauge_framework.h"
#include "panels/display_control_panels.h"
#include "resources/resource_table.h"
#include "zu/platform/drawing_shapes.h"
#include "zu/platform/timer.h"

namespace zu {

// Set by SeedRandom so the generator is seeded only on the first update.
bool WxRandomSeeded = false;
// Power-on counter for the screen: WxUpdate holds it at 50 while unpowered and otherwise raises it
// by one per update up to 55, and WxPaint draws a picture only above 45. From the initial 0, the
// first 46 powered updates therefore show no picture.
int32_t WxScreenPowerOn = 0;

// Fields go in declaration order; kWxWarmUpTicks matches the countdown value that ResetUnpowered
// restores, so the first power-up also warms up.
WxRadarRecord WxRadarState{0, 0, 0, 0, kWxWarmUpTicks, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Index into kWxRanges and the range label table, kept in 0..5 by SelectRange and WxRangeKey.
int32_t WxRangeIndex = 3;
// Overwritten each update by SelectRange; BinDistance makes each grid bin 1/20 of it.
int32_t WxRange = 100;
// Manual gain in steps of 5 within 0..100; Operate turns it into WxGainFactor.
int32_t WxGain = 50;
// WxColour scales by WxGainFactor / 128, so 128 leaves intensities as they are; gain 50 gives 128
// and gain 100 gives 256, which doubles them.
int32_t WxGainFactor = 128;
// Antenna tilt in degrees, 0.5 per click within -7.5..7.5; it moves the beam in WxCloudIntensity.
double WxTilt = 0.0;
uint8_t WxRangeRings = 1;
// Sector option: Operate copies it into wide_sector, which doubles the beam's offset from the
// heading.
uint8_t WxButton2 = 1;
// Flips whenever frame change bit 0x04 is set; it gates the red test band, RCT and the TGT legend.
uint8_t WxBlink = 0;
// Set by RequestRedraw and by the option, gain and tilt controls; WxPaint clears it only after a
// picture has been drawn.
uint8_t WxRedraw = 0;
// Intensities 0..255 by beam column and range bin, written kWeatherSamples bins at a time by
// TakeSamples.
uint8_t WxPolarGrid[kWxColumns][kWxBins] = {};
// Cursor of the next grid cells to fill; TakeSamples and RequestSamples both use it, so answers
// land where they were requested.
int32_t WxGridColumn = 0;
int32_t WxGridBin = 0;
// Front and back pictures; the front is WxPicture[WxPictureShown & 1].
WxPictureImage WxPicture[2] = {};
std::atomic<int32_t> WxPictureShown{0};
// Raised only when a published picture differs from the one before, so overlay repaint keys stay
// still for identical pictures.
std::atomic<uint64_t> WxPictureSerial{0};
platform::DrawRegion WxClipRegion{};

// The acquire load pairs with the release store in BlurAndColour, so a reader sees a fully written
// picture.
const WxPictureImage& WxPictureFront() {
    return WxPicture[WxPictureShown.load(std::memory_order_acquire) & 1];
}

namespace {

using platform::DrawContext;
using platform::DrawPoint;
using platform::DrawRect;

constexpr int kPictureCells = kWxPictureWidth * kWxPictureHeight;
// Feet per nautical mile, turning the sample distance into the beam's vertical spread.
constexpr double kFeetPerNm = 6076.1155;
// Half the beam's vertical width; WxCloudIntensity places the beam top and bottom this far either
// side of the tilt.
constexpr double kBeamHalfWidthDeg = 3.95;
constexpr double kDegToRad = 0.017453292519943295;
constexpr int32_t kClickPan = 682;

// The picture builder's working images. The fan keeps its rows padded for
// the blur: picture column x sits at kFanLeft + x, with zeros on both sides
// (the 7 x 7 box reaches three columns out) and column 0 always 0 (it never
// counts). Each fan cell follows one grid cell, so a build rewrites only the
// cells of the grid cells that changed since the last one.
constexpr int kFanLeft = 8;
// Row stride of the fan in bytes; as a multiple of 8 it lets every 8-lane load of a row stay
// inside the row.
constexpr int kFanStride = 152;  // kFanLeft + the width + 3, in whole vectors
constexpr int kBoxLanes = 8;
static_assert(kFanLeft >= 3 && kFanStride >= kFanLeft + kWxPictureWidth + 3 &&
              kFanStride % kBoxLanes == 0);
// Vectors per picture row, rounded up; the last may hold lanes past the picture width.
constexpr int kBoxRowVectors = (kWxPictureWidth + kBoxLanes - 1) / kBoxLanes;
// The last vector's lanes plus the three columns its box reaches to the right still fit in a
// padded row.
static_assert(kFanLeft + kBoxRowVectors * kBoxLanes + 3 <= kFanStride);
struct WxWorkImages {
    // 16-byte alignment suits the vector loads in BlurAndColour, which copy through memcpy anyway.
    alignas(16) uint8_t fan[kWxPictureHeight][kFanStride];
    // For each picture cell, the index of the rotated fan cell it feeds; kWxFanEntries - 1 stands
    // in for points that rotate out of range.
    int32_t map[kWxPictureHeight][kWxPictureWidth];
    // BuildFanMap runs its work only while this is false; it depends on nothing but the picture
    // geometry.
    bool map_built = false;
    // The grid as the fan shows it.
    uint8_t grid_shown[kWxColumns * kWxBins];
    // The fan cells each grid cell lands on last: cells[first[g] ..
    // first[g + 1]), as offsets into `fan`.
    uint16_t first[kWxColumns * kWxBins + 1];
    // Fan offsets grouped by grid cell, filled by BuildFanMap and read by FillFan.
    uint16_t cells[kPictureCells];
};
WxWorkImages gWork{};

// The mode seen by the previous RequestRedraw, so a mode change forces one redraw.
int32_t gPreviousDisplayMode = 0;

// --- WxRadarUpdate's steps.

// The C library's generator (the instruments' flicker draws from it),
// seeded once from the clock (the simulated one in lockstep runs).
void SeedRandom() {
    if (WxRandomSeeded) return;
    WxRandomSeeded = true;
    const auto seconds = static_cast<unsigned>(platform::ClockNowMs() / 1000);
    // The clock's seconds plus the generator's current output form the seed.
    std::srand(seconds + static_cast<unsigned>(std::rand()));
}

bool RightAvionicsPowered() {
    return AcBusPowered.get(2) != 0;
}

void UpdatePower() {
    WxRadarRecord& s = WxRadarState;
    // Needs both the panel switch and the AC bus; either off sends the radar through
    // ResetUnpowered.
    s.powered = s.power_switch != 0 && RightAvionicsPowered() ? 1 : 0;
}

// Puts the radar back to off with the countdown full, so every return of power warms up again and
// leaves the previous mode unselected.
void ResetUnpowered() {
    WxRadarRecord& s = WxRadarState;
    s.warm_up_countdown = kWxWarmUpTicks;
    s.selected_mode = 0;
    s.display_mode = kWxModeOff;
    s.target_alert_enabled = 0;
    s.manual_gain_active = 0;
    s.target_detected = 0;
    s.wait = 0;
}

void WarmUp() {
    WxRadarRecord& s = WxRadarState;
    // Counts down one tick per update and never below 0; Operate takes over once it reaches 0.
    s.warm_up_countdown = std::max(0, s.warm_up_countdown - 1);
    // 255 asks for a full repaint on every warm-up tick.
    RedrawRequest.store(255, std::memory_order_relaxed);
    s.display_mode = kWxModeWarmUp;
    // Any mode choice above 1 made during warm-up shows WAIT instead of the mode legend.
    if (s.selected_mode > 1) s.wait = 1;
}

void Operate() {
    WxRadarRecord& s = WxRadarState;
    s.wait = 0;
    // Modes below test, including 0 left by ResetUnpowered, become standby once warm-up ends.
    if (s.selected_mode < kWxModeTest) s.selected_mode = kWxModeStandby;
    s.display_mode = s.selected_mode;
    // Gain is unity unless VAR is selected in weather mode; cycle and map modes always use
    // automatic gain.
    WxGainFactor = 128;
    s.manual_gain_active = 0;
    if (s.var_selected != 0 && s.display_mode == kWxModeWeather) {
        // Truncated: gain 35 gives 89.6 and then 89, and gain 0 turns every intensity black.
        WxGainFactor = static_cast<int32_t>(WxGain * 2.56);
        s.manual_gain_active = 1;
    }
    // Target alert needs automatic gain, weather or cycle mode, and the TGT option.
    s.target_alert_enabled =
        s.manual_gain_active == 0 &&
                (s.display_mode == kWxModeWeather || s.display_mode == kWxModeCycle) &&
                s.tgt_selected != 0
            ? 1
            : 0;
    s.wide_sector = WxButton2 != 0 ? 1 : 0;
    // Weather and every mode numbered above it rebuild the picture; lower modes leave the last
    // picture in place.
    if (s.display_mode >= kWxModeWeather) WxPictureBuild();
}

void ToggleBlink() {
    // Toggles on frames with change bit 0x04 set, the same bit that gates picture rebuilds in
    // WxPictureBuild.
    if ((FrameChangeBits.load(std::memory_order_relaxed) & 0x04) != 0) {
        WxBlink = WxBlink != 0 ? 0 : 1;
    }
}

void SelectRange() {
    // Clamped again because WxRangeIndex is a shared global and kWxRanges has six entries.
    WxRangeIndex = std::clamp(WxRangeIndex, 0, 5);
    WxRange = kWxRanges[WxRangeIndex];
}

void ClearRoseOverlays() {
    // A side whose Mode is 0 loses its radar overlay, so HsiWxOverlayDraw and its key skip it.
    for (DisplayControlRecord* side : {&DisplayControlState1, &DisplayControlState2}) {
        if (side->Mode == 0) side->Overlay = 0;
    }
}

void RequestRedraw() {
    const int32_t mode = WxRadarState.display_mode;
    // A redraw follows a display mode change or any frame with change bit 0x08.
    if (mode != gPreviousDisplayMode ||
        (FrameChangeBits.load(std::memory_order_relaxed) & 0x08) != 0) {
        WxRedraw = 1;
    }
    gPreviousDisplayMode = mode;
}

// WxBoxBlur over the clamped summed-area table adds, for each cell, the
// source rows max(y - ry, 1) .. min(y + ry, height - 1) and the columns
// max(x - rx, 1) .. min(x + rx, width - 1) (row and column 0 never count:
// the clamped -1 index reads them), and divides by the whole box. Here
// the same sums run down the columns (a row at a time) into `columns`
// and then along each row; emit(y, x, sum) takes each cell's box sum.
template <typename Emit>
void BoxSumsRunning(const uint8_t* source, int32_t width, int32_t height, uint32_t* columns,
                    int32_t rx, int32_t ry, Emit emit) {
    const auto row = [width](auto* image, int32_t y) {
        return image + static_cast<std::ptrdiff_t>(y) * width;
    };
    // columns[y][x] = source[max(y - ry, 1) .. min(y + ry, height - 1)][x].
    uint32_t* first = row(columns, 0);
    // Row 0 of `columns` sums source rows 1 .. min(ry, height - 1), so source row 0 is never
    // added.
    std::fill(first, first + width, 0u);
    for (int32_t r = 1; r <= std::min(ry, height - 1); ++r) {
        const uint8_t* __restrict in = row(source, r);
        for (int32_t x = 0; x < width; ++x) first[x] += in[x];
    }
    // Each row's column sums slide down by one: source row y + ry enters and y - ry - 1 leaves,
    // but only rows from 1 up are ever added or taken. With ry = 3: row 1 adds row 4 (rows 1..4),
    // and row 5 adds row 8 and drops row 1 (rows 2..8).
    for (int32_t y = 1; y < height; ++y) {
        const uint32_t* __restrict above = row(columns, y - 1);
        uint32_t* __restrict out = row(columns, y);
        const int32_t enter = y + ry;
        const int32_t leave = y - ry - 1;
        const uint8_t* __restrict in = enter < height ? row(source, enter) : nullptr;
        const uint8_t* __restrict gone = leave >= 1 ? row(source, leave) : nullptr;
        // The four branches spare the per-pixel tests for whether rows enter or leave near the top
        // and bottom.
        if (in != nullptr && gone != nullptr) {
            for (int32_t x = 0; x < width; ++x) out[x] = above[x] + in[x] - gone[x];
        } else if (in != nullptr) {
            for (int32_t x = 0; x < width; ++x) out[x] = above[x] + in[x];
        } else if (gone != nullptr) {
            for (int32_t x = 0; x < width; ++x) out[x] = above[x] - gone[x];
        } else {
            std::copy(above, above + width, out);
        }
    }
    // Along each row: columns max(x - rx, 1) .. min(x + rx, width - 1).
    // Cells below `enter_end` take a column in, from `leave_start` on
    // they drop one.
    const int32_t start = std::min(rx, width - 1);
    // Cells x below this can still add column x + rx + 1 without passing width - 1.
    const int32_t enter_end = std::max(0, width - rx - 1);
    // From this x on, column x - rx is at least 1 and drops out after the cell is emitted. With rx
    // = 3 and width 10: start 3, enter_end 6, leave_start 4, and x = 4 emits columns 1..7, x = 5
    // columns 2..8, and x = 6..9 columns 3..9, 4..9 and so on.
    const int32_t leave_start = std::min(width, rx + 1);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* in = row(columns, y);
        uint32_t run = 0;
        for (int32_t c = 1; c <= start; ++c) run += in[c];
        int32_t x = 0;
        // Cells that only take columns in: the window has not yet reached column 1 on the left.
        for (; x < std::min(enter_end, leave_start); ++x) {
            emit(y, x, run);
            run += in[x + rx + 1];
        }
        // Cells that take one column in and drop one, so the window keeps its width.
        for (; x < enter_end; ++x) {
            emit(y, x, run);
            run += in[x + rx + 1];
            run -= in[x - rx];
        }
        // Reached only when rx is wide enough that the window spans the whole row; these cells
        // emit the same run.
        for (; x < leave_start; ++x) emit(y, x, run);
        // Near the right edge no column enters, so the window shrinks.
        for (; x < width; ++x) {
            emit(y, x, run);
            run -= in[x - rx];
        }
    }
}

// --- WxPictureBuild's steps.

double BinDistance(int32_t bin) {
    // Each bin is 1/20 of the range, so at range 100 bin 4 lies 20.001 nm out. The 0.001 keeps bin
    // 0 above zero, since WxCloudIntensity returns 0 for distances that are not positive.
    return bin * WxRange * 0.05 + 0.001;
}

// Stores the answers for the bins RequestSamples asked for last time, at the same cursor, then
// advances it. After the last bin the cursor moves to the next column, and after the last column
// back to column 0.
void TakeSamples() {
    for (int k = 0; k < kWeatherSamples; ++k) {
        const int32_t bin = WxGridBin + k;
        WxPolarGrid[WxGridColumn][bin] =
            static_cast<uint8_t>(WxCloudIntensity(WeatherSampleLines[k], BinDistance(bin)));
    }
    WxGridBin += kWeatherSamples;
    if (WxGridBin >= kWxBins) {
        WxGridBin = 0;
        if (++WxGridColumn >= kWxColumns) WxGridColumn = 0;
    }
}

void RequestSamples() {
    // The beam's offset from the heading in degrees: column 0 looks 30 degrees left, or 60 with
    // the wide sector, and each column turns 2 (or 4) degrees further.
    double offset = 2.0 * WxGridColumn - 30.0;
    if (WxRadarState.wide_sector != 0) offset *= 2.0;
    // A heading or variation that is not finite counts as 0, so the sample points stay finite.
    const double heading = std::isfinite(Heading) ? static_cast<double>(Heading) : 0.0;
    const double variation = std::isfinite(NavHeading) ? NavHeading : 0.0;
    // Whole degrees of the beam's heading, then the variation: true course.
    const auto whole = static_cast<int32_t>(std::trunc(std::fmod(offset + heading, 360.0)));
    double azimuth = ((whole + 360) % 360) + variation;
    azimuth = std::fmod(azimuth, 360.0);
    // fmod keeps the sign, so a negative sum from the variation is raised by 360.
    if (azimuth < 0) azimuth += 360.0;
    // Every sample lies on the same azimuth from the aircraft, at its own bin's distance.
    for (int k = 0; k < kWeatherSamples; ++k) {
        const double d = BinDistance(WxGridBin + k);
        const double lat = AircraftPosition.latitude;
        const double lon = AircraftPosition.longitude;
        WeatherSampleLatitude[k] = GreatCircleLat(lat, lon, azimuth, d);
        WeatherSampleLongitude[k] = GreatCircleLon(lat, lon, azimuth, d);
    }
    // The release store publishes the coordinates before the flag; WxPictureBuild takes no answers
    // until the flag reads 0 again.
    WeatherSampleFlags[kWeatherPending].store(1, std::memory_order_release);
}

// The fan: each picture column's grid cells turned by the column's
// angle about the apex. Picture row y reads grid bin y / 4.15, picture
// column c grid column c / 4.47; a cell written twice keeps the later
// column's (the scan goes row by row, columns left to right).
void BuildFanMap() {
    if (gWork.map_built) return;
    // A zero first cosine means the shared trig tables are not built yet, and SetRotation depends
    // on them.
    if (EfisCosine[0] == 0) BuildTrigTables();
    EfisRotationRecord r{};
    for (int c = 0; c < kWxPictureWidth; ++c) {
        // Each column's angle from the centre column: a column 10 to the right of centre turns by
        // about -8.96 degrees.
        const double angle = (kWxCentreColumn - c) * 0.89552239;
        SetRotation(r, kWxCentreColumn, 0, static_cast<float>(angle), 0);
        for (int y = 0; y < kWxPictureHeight; ++y) {
            // The rotated point is flattened into one index, so a point off either side of the
            // picture can wrap into a neighbouring row or fall out of range.
            const int32_t index =
                RotX(r, kWxCentreColumn, y) + kWxPictureWidth * RotY(r, kWxCentreColumn, y);
            gWork.map[y][c] = index < 0 || index >= kWxFanEntries ? kWxFanEntries - 1 : index;
        }
    }
    constexpr uint16_t kNone = kWxColumns * kWxBins;
    static uint16_t source[kPictureCells];
    std::fill(std::begin(source), std::end(source), kNone);
    for (int y = 0; y < kWxPictureHeight; ++y) {
        // Multiplying by 1/4.15 and truncating: picture row 10 reads grid bin 2.
        const auto bin = static_cast<int>(y * 0.24096385542168675);
        for (int c = 0; c < kWxPictureWidth; ++c) {
            // Multiplying by 1/4.47 and truncating: picture column 9 reads grid column 2.
            const auto column = static_cast<int>(c * 0.22388059701492538);
            const int32_t to = gWork.map[y][c];
            // Targets at or past kPictureCells are skipped; a cell several columns land on keeps
            // the last write.
            if (to < kPictureCells) source[to] = static_cast<uint16_t>(column * kWxBins + bin);
        }
    }
    // Grouped by grid cell; column 0 never counts and keeps no cell.
    uint16_t count[kNone + 1] = {};
    for (int i = 0; i < kPictureCells; ++i) {
        if (i % kWxPictureWidth != 0) ++count[source[i]];
    }
    gWork.first[0] = 0;
    // A running total turns the counts into start offsets, so grid cell g owns cells[first[g] ..
    // first[g + 1]).
    for (int g = 0; g < kNone; ++g) gWork.first[g + 1] = gWork.first[g] + count[g];
    uint16_t next[kNone];
    // Per-group write cursors, beginning at each group's start.
    std::copy(gWork.first, gWork.first + kNone, next);
    for (int i = 0; i < kPictureCells; ++i) {
        const int g = source[i];
        if (g == kNone || i % kWxPictureWidth == 0) continue;
        const int y = i / kWxPictureWidth;
        const int x = i % kWxPictureWidth;
        // The offset skips the left padding of the row, matching the fan layout BlurAndColour
        // reads.
        gWork.cells[next[g]++] = static_cast<uint16_t>(y * kFanStride + kFanLeft + x);
    }
    // The fan as an all-zero grid shows it.
    std::memset(gWork.fan, 0, sizeof gWork.fan);
    std::memset(gWork.grid_shown, 0, sizeof gWork.grid_shown);
    gWork.map_built = true;
}

void FillFan() {
    const uint8_t* grid = &WxPolarGrid[0][0];
    uint8_t* fan = &gWork.fan[0][0];
    for (int g = 0; g < kWxColumns * kWxBins; ++g) {
        const uint8_t v = grid[g];
        // Unchanged grid cells are skipped, so a build costs in proportion to the samples that
        // changed.
        if (v == gWork.grid_shown[g]) continue;
        gWork.grid_shown[g] = v;
        for (int k = gWork.first[g]; k < gWork.first[g + 1]; ++k) fan[gWork.cells[k]] = v;
    }
}

// Sums of up to 49 x 255 fit 16-bit lanes, signed.
using BoxSums = int16_t __attribute__((vector_size(2 * kBoxLanes)));
using BoxBytes = uint8_t __attribute__((vector_size(kBoxLanes)));
using BoxColours = int32_t __attribute__((vector_size(4 * kBoxLanes)));

template <typename V, typename T>
V LoadLanes(const T* p) {
    // memcpy loads lanes from any address, with no alignment requirement on `p`.
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Blurs the fan over a 7 x 7 box, clears the top five rows and colours
// the back picture, then shows it. Each box takes the fan rows max(y - 3,
// 1) .. min(y + 3, height - 1) (row 0 never counts) and the columns x - 3
// .. x + 3 of the padded rows; the sum over 49 picks the colour.
void BlurAndColour() {
    // Writes the image not shown, so readers of WxPictureFront never see a half-built picture.
    const int32_t back = (WxPictureShown.load(std::memory_order_relaxed) & 1) ^ 1;
    WxPictureImage& picture = WxPicture[back];
    // The colours for this picture's gain and phase, as runs of blurred
    // values: the colour changes where a run starts. A sum of 49 v .. 49 v
    // + 48 is the value v, so a run from value v starts at the sum 49 v.
    // Four runs at most (black, green, yellow, red or black), as the bands
    // go; a run that does not occur starts past every sum and changes
    // nothing. The colours go as differences: a sum in run r has passed
    // the starts of runs 1 .. r and takes colour 0 ^ (0 ^ 1) ^ .. ^ (r-1 ^ r).
    constexpr int kRuns = 4;
    // Values from 16 on read 255 and share its colour.
    uint32_t colour_of[256];
    // A blurred value v is shown at intensity v * 16, and from 16 on it saturates at 255.
    for (int32_t v = 0; v <= 16; ++v) colour_of[v] = WxColour(std::min(255, v * 16));
    std::fill(colour_of + 17, colour_of + 256, colour_of[16]);
    int runs = 1;
    int16_t run_start[kRuns] = {0, INT16_MAX, INT16_MAX, INT16_MAX};
    uint32_t run_change[kRuns] = {colour_of[0], 0, 0, 0};
    // With unity gain, values 0..4 (up to 64) are black, 5..8 green, 9..11 yellow and 12 on red,
    // so runs start at sums 245, 441 and 588. With gain 0 everything is black and only run 0
    // exists.
    for (int32_t v = 1; v < 256; ++v) {
        if (colour_of[v] == colour_of[v - 1]) continue;
        // Past four runs only the count grows, and the value-by-value path below takes over.
        if (runs < kRuns) {
            run_start[runs] = static_cast<int16_t>(v * 49);
            run_change[runs] = colour_of[v] ^ colour_of[v - 1];
        }
        ++runs;
    }
    constexpr int32_t kClearedRows = 78;
    // Each change is broadcast to every lane; unused runs keep change 0 and a start of INT16_MAX,
    // which no sum reaches.
    const BoxColours first = BoxColours{} + static_cast<int32_t>(run_change[0]);
    const BoxColours change1 = BoxColours{} + static_cast<int32_t>(run_change[1]);
    const BoxColours change2 = BoxColours{} + static_cast<int32_t>(run_change[2]);
    const BoxColours change3 = BoxColours{} + static_cast<int32_t>(run_change[3]);
    const BoxSums start1 = BoxSums{} + run_start[1], start2 = BoxSums{} + run_start[2],
                  start3 = BoxSums{} + run_start[3];
    // Per-column vertical sums over the current row's window, for every padded column.
    alignas(16) int16_t columns[kFanStride] = {};
    // Rows 1 .. 3 for row 0.
    for (int32_t r = 1; r <= std::min(3, kWxPictureHeight - 1); ++r) {
        for (int i = 0; i < kFanStride; i += kBoxLanes) {
            BoxSums c = LoadLanes<BoxSums>(columns + i);
            c += __builtin_convertvector(LoadLanes<BoxBytes>(&gWork.fan[r][i]), BoxSums);
            std::memcpy(columns + i, &c, sizeof c);
        }
    }
    alignas(32) uint32_t out[kBoxLanes];
    // Only the first kClearedRows rows are blurred; rows from 78 on are filled with the run 0
    // colour below.
    for (int32_t y = 0; y < kClearedRows; ++y) {
        if (y > 0) {
            const int32_t enter = y + 3;
            // Row y - 4 was the top of row y - 1's window; it leaves only from 1 up, matching the
            // rows that ever entered.
            const int32_t leave = y - 4;
            for (int i = 0; i < kFanStride; i += kBoxLanes) {
                BoxSums c = LoadLanes<BoxSums>(columns + i);
                if (enter < kWxPictureHeight) {
                    c +=
                        __builtin_convertvector(LoadLanes<BoxBytes>(&gWork.fan[enter][i]), BoxSums);
                }
                if (leave >= 1) {
                    c -=
                        __builtin_convertvector(LoadLanes<BoxBytes>(&gWork.fan[leave][i]), BoxSums);
                }
                std::memcpy(columns + i, &c, sizeof c);
            }
        }
        uint32_t* row = picture.pixels[y];
        if (runs > kRuns) {
            // More colour changes than the runs hold: value by value.
            for (int32_t x = 0; x < kWxPictureWidth; ++x) {
                uint32_t total = 0;
                // Sums padded columns x - 3 .. x + 3 of the window; dividing by 49 and truncating
                // gives the value whose colour the pixel takes.
                for (int k = -3; k <= 3; ++k) total += columns[kFanLeft + x + k];
                row[x] = colour_of[total / 49u];
            }
            continue;
        }
        for (int v = 0; v < kBoxRowVectors; ++v) {
            // Starts three columns left of lane 0, so adding the seven shifted loads gives each
            // lane x the columns x - 3 .. x + 3.
            const int16_t* at = columns + kFanLeft + v * kBoxLanes - 3;
            BoxSums total = LoadLanes<BoxSums>(at);
            for (int k = 1; k < 7; ++k) total += LoadLanes<BoxSums>(at + k);
            static_assert(kRuns == 4);
            // Each passed start flips in its change: a sum of 500 passes 245 and 441 but not 588,
            // giving black ^ (black ^ green) ^ (green ^ yellow), which is yellow.
            const BoxColours colour =
                first ^ (__builtin_convertvector(total >= start1, BoxColours) & change1) ^
                (__builtin_convertvector(total >= start2, BoxColours) & change2) ^
                (__builtin_convertvector(total >= start3, BoxColours) & change3);
            // The last vector's lanes reach past the row: they go through `out`.
            uint32_t* to = v + 1 < kBoxRowVectors ? row + v * kBoxLanes : out;
            std::memcpy(to, &colour, sizeof colour);
        }
        constexpr int kTail = kWxPictureWidth - (kBoxRowVectors - 1) * kBoxLanes;
        // Copies only the lanes inside the picture width, so the row is never written past its
        // end.
        std::memcpy(row + (kBoxRowVectors - 1) * kBoxLanes, out, sizeof row[0] * kTail);
    }
    for (int32_t y = kClearedRows; y < kWxPictureHeight; ++y) {
        std::fill(picture.pixels[y], picture.pixels[y] + kWxPictureWidth, colour_of[0]);
    }
    // A picture like the shown one leaves the overlay's key as it is.
    const bool changed = std::memcmp(&picture, &WxPicture[back ^ 1], sizeof picture) != 0;
    // The release store publishes every pixel before readers switch to the new image.
    WxPictureShown.store(back, std::memory_order_release);
    if (changed) WxPictureSerial.fetch_add(1, std::memory_order_release);
}

void DetectTarget() {
    WxRadarRecord& s = WxRadarState;
    // Cleared on each build, so the alert drops as soon as no red remains.
    s.target_detected = 0;
    if (s.target_alert_enabled == 0) return;
    const WxPictureImage& picture = WxPictureFront();
    for (int y = 0; y < kWxPictureHeight; ++y) {
        // Only the centre column counts, and in cycle mode red drawn black during the off phase is
        // not seen.
        if (picture.pixels[y][kWxCentreColumn] == kWxRed) {
            s.target_detected = 1;
            return;
        }
    }
}

// --- Cloud intensity.

double LayerWeight(const uint8_t* layer, double beam_top, double beam_bottom, double d) {
    uint16_t top = 0;
    int16_t base = 0;
    std::memcpy(&top, layer + 0, 2);
    std::memcpy(&base, layer + 10, 2);
    // Fields are read unaligned from the record bytes: an unsigned 16-bit top at offset 0 and a
    // signed base at 10. A layer whose top is not above its base weighs nothing.
    if (static_cast<int32_t>(top) - base <= 0) return 0.0;
    // How far the beam and layer overlap in feet, the smaller of the two one-sided reaches; no
    // overlap weighs nothing.
    const double overlap = std::min(beam_top - base, top - beam_bottom);
    if (!(overlap > 0)) return 0.0;
    // The overlap's share of the beam height grows with distance: half the beam at 2 nm gives 0.5
    // x 2 x 0.4124, about 0.41, and the result is capped at 1.
    double v = std::fabs(overlap / (beam_top - beam_bottom) * d * 0.4123711340206186);
    v = std::min(v, 1.0);
    // Precipitation.
    switch (layer[7]) {
        case 0:
            v = 0.0;
            break;
        case 1:
        case 8:
        case 9:
            v *= 0.5;
            break;
        default:
            break;
    }
    // Turbulence.
    static constexpr double kTurbulence[6] = {1.0, 1.1, 1.15, 1.2, 1.25, 1.3};
    // Turbulence codes 1..5 raise the weight by 10 to 30 percent; other codes leave it as it is.
    if (layer[13] >= 1 && layer[13] <= 5) v *= kTurbulence[layer[13]];
    // Coverage.
    const uint8_t cover = layer[6];
    if (cover == 0) return 0.0;
    // Coverage codes 2..8 raise the weight, code 8 by a factor of 1.7, and any other code but 0
    // leaves it. After these factors a weight can exceed 1, up to 1 x 1.3 x 1.7.
    if (cover >= 2 && cover <= 8) return v * (1.0 + 0.1 * (cover - 1));
    return v;
}

// --- The gauge.

constexpr uint32_t kBackgroundColour = 0x000F110A;  // RGB 10, 17, 15
// The logical window every drawing call uses; SetupWxRadarScreen and WxPaint map it onto the
// surface's real size.
constexpr int32_t kWindowWidth = 163;
constexpr int32_t kWindowHeight = 113;

struct WxScreen {
    // Set on install and initialise and kept on each update.
    gauge::GaugeHeader* header = nullptr;
    // Set on install so the next update repeats the surface setup even on the same surface.
    bool setup_pending = false;
    bool set_up = false;
    // True while WxPaint runs; WxUpdate skips painting while it is set.
    bool busy = false;
    uint8_t is_vc = 0;
    // Lets an unpowered or warming screen be filled once instead of on every redraw request.
    bool blank_shown = false;  // the surface shows the blank screen alone
    platform::DrawHandle background_brush = 0;
    // The two bitmaps the screen loads (and never draws).
    const gauge::BitmapResource* screen_art = nullptr;
    const gauge::BitmapResource* clouds_art = nullptr;
    gauge::DrawingSurface* surface = nullptr;
};
WxScreen gScreen;

DrawContext* ContextOf(const gauge::DrawingSurface* s) {
    return static_cast<DrawContext*>(s->context);
}

void Text(DrawContext* dc, int32_t x, int32_t y, const char* text) {
    platform::DrawTextOut(dc, x, y, text, static_cast<int32_t>(std::strlen(text)));
}

void TextColour(DrawContext* dc, int colour) {
    // Palette colours are dimmed before use as text colours.
    platform::DrawSetTextColour(dc, DimColour(EfisPalette[colour]));
}

void Pen(DrawContext* dc, int colour) {
    platform::DrawSelectObject(dc, EfisPens[colour]);
}

void UpperArc(DrawContext* dc, int32_t i) {
    // Draws the upper half of an ellipse that shrinks by i on every side, centred on the fan's
    // apex at y 98; i = 0 spans nearly the whole window.
    platform::DrawArc(dc, DrawRect{i, i + 16, 163 - i, 180 - i}, 163 - i, 98, i, 98);
}

void ClipToRadar(DrawContext* dc) {
    platform::DrawSelectClipRegion(dc, WxClipRegion);
}

// Counts the test countdown down; true when it was running.
bool CountTest() {
    // Each call while the test countdown is positive uses one step and asks for a full repaint.
    int32_t& c = WxRadarState.test_countdown;
    if (c <= 0) return false;
    c = std::max(0, c - 1);
    RedrawRequest.store(255, std::memory_order_relaxed);
    return true;
}

bool Powered() {
    return WxRadarState.powered != 0;
}

// Every control press arms the radios refresh group, so WxVisibility runs again on a later update;
// gain and tilt clicks play no sound.
int32_t Finish(bool click) {
    if (click) PlayClick(&SoundSet[kSoundClickTiny], kClickPan);
    ArmRefresh(kRefreshRadios);
    return 0;
}

void Toggle(uint8_t& b) {
    b = b != 0 ? 0 : 1;
}

// Element visibility.
void WxVisibility(gauge::GaugeHeader* header) {
    gauge::ElementHeader* first = FirstElement(header);
    if (first == nullptr) return;
    // Lamps and knobs show lit art only when panel lighting circuit 2 is on and the gauge is not
    // in the virtual cockpit.
    const bool lit = PanelLightingCircuit2.get() != 0 && gScreen.is_vc == 0;
    static VisibilityMemo memo;
    RepaintKeyBuilder key;
    key.Add(lit).Add(WxRadarState.var_selected).Add(WxRadarState.tgt_selected);
    key.Add(WxRangeRings).Add(WxButton2);
    // The memo skips the element walk while lighting and the four options are unchanged.
    if (!VisibilityStale(memo, first, key.Key())) return;
    // Indices follow the chain order MakeElements builds: 0 overlay, 2 and 3 power knob, 4 and 5
    // gain knob, 6..13 lamps, 14 and 15 tilt knob.
    for (int k : {0, 3, 5, 15}) ShowElement(first, k, lit);
    for (int k : {2, 4, 14}) ShowElement(first, k, !lit);
    for (int k = 6; k <= 13; ++k) SetElementLit(first, k, lit);
    const uint8_t on[4] = {WxRadarState.var_selected, WxRadarState.tgt_selected, WxRangeRings,
                           WxButton2};
    // Each option shows its off lamp, at the even index, or its on lamp, at the odd index.
    for (int pair = 0; pair < 4; ++pair) {
        ShowElement(first, 6 + 2 * pair, on[pair] == 0);
        ShowElement(first, 7 + 2 * pair, on[pair] != 0);
    }
    VisibilityKept(memo, first, key.Key());
}

gauge::ElementHeader* ScreenElement(gauge::GaugeHeader* header) {
    gauge::ElementHeader* first = FirstElement(header);
    if (first == nullptr || first->next_element == nullptr) return nullptr;
    // The first link after the overlay leads to the screen element in the chain MakeElements
    // builds.
    return first->next_element[0];
}

bool SetupWxRadarScreen(gauge::DrawingSurface* s) {
    // Already set up on this surface with no install since: nothing to do.
    if (gScreen.set_up && !gScreen.setup_pending && gScreen.surface == s) return true;
    // Returns false until the surface has a context and pixels and the EFIS resources are ready;
    // WxUpdate then skips painting and tries again next update.
    if (s->context == nullptr || s->pixels == nullptr || !EfisResourcesReady()) return false;
    WxRadarState.gauge_width = s->width;
    WxRadarState.gauge_height = s->height;
    // The brush is made once and freed only by WxKill.
    if (gScreen.background_brush == 0) {
        gScreen.background_brush = platform::DrawCreateBrush(kBackgroundColour);
    }
    gScreen.screen_art = FindResource(wx_layout::kRadarScreenArt);
    gScreen.clouds_art = FindResource(wx_layout::kRadarCloudsArt);
    DrawContext* dc = ContextOf(s);
    // Remade for the current surface size, since the clip region is scaled to it.
    WxClipRegion = WxClipRegionCreate(s->width, s->height);
    platform::DrawSetTextAlign(dc, platform::kDrawTaCenter | platform::kDrawTaTop);
    platform::DrawSelectObject(dc, EfisFonts[1]);
    platform::DrawSetBkMode(dc, false);
    platform::DrawSetRop2(dc, platform::DrawRop2::CopyPen);
    platform::DrawSetMapping(dc, kWindowWidth, kWindowHeight, s->width, s->height);
    gScreen.surface = s;
    // A new surface has not been cleared yet, so the blank screen is painted again.
    gScreen.blank_shown = false;
    gScreen.set_up = true;
    gScreen.setup_pending = false;
    return true;
}

void WxPaint(gauge::ElementHeader* element) {
    gauge::DrawingSurface* s = element->surface;
    DrawContext* dc = ContextOf(s);
    gScreen.busy = true;
    platform::DrawSetMapping(dc, kWindowWidth, kWindowHeight, s->width, s->height);
    // The drawing state is saved around the picture: the pens and brushes it
    // selects are released afterwards, so the brightness step can make them
    // anew for every display.
    platform::DrawSaveState(dc);
    // A picture needs a redraw request, power, and more than 45 powered updates in the power-on
    // counter.
    const bool picture = WxScreenPowerOn > 45 && WxRedraw != 0 && Powered();
    if (WxRedraw != 0) {
        // A blank screen (off or warming up) is painted once.
        if (picture || !gScreen.blank_shown || RepaintEveryPicture) {
            platform::DrawBeginPaint(dc);
            platform::DrawResetClip(dc);
            // Fills the whole 163 x 113 logical window, one unit to spare each way.
            platform::DrawFillRectBrush(dc, DrawRect{0, 0, 164, 114}, gScreen.background_brush);
            // Clearing the on-screen flag makes the host copy the changed surface again.
            element->image_flags &= ~gauge::kImageOnScreen;
        }
        // After a fill without a picture the blank screen is known to be shown; a picture resets
        // this.
        gScreen.blank_shown = !picture;
    }
    if (picture) {
        // The order sets the layers: test pattern, radar picture ORed on top, then scan lines and
        // legends over both.
        WxTestPatternDraw(dc);
        WxPictureDraw(dc);
        WxScanLinesDraw(dc);
        WxLegendsDraw(dc);
        // The request is kept until a picture is actually drawn, so a redraw asked for while
        // unpowered still happens once power is ready.
        WxRedraw = 0;
        element->image_flags &= ~gauge::kImageOnScreen;
    }
    gScreen.busy = false;
    platform::DrawRestoreState(dc);
}

void WxUpdate(gauge::GaugeHeader* header) {
    gScreen.header = header;
    // Visibility changes only on refresh steps of the radios group, which every control press
    // arms.
    if (RefreshGroupStep(kRefreshRadios)) WxVisibility(header);
    gauge::ElementHeader* element = ScreenElement(header);
    if (element == nullptr || element->surface == nullptr) return;
    gScreen.is_vc = GaugeIsVcFrom(header);
    if (!SetupWxRadarScreen(element->surface)) return;
    // Unpowered, the counter is parked at 50, so after the very first warm-up later power cycles
    // draw a picture again within the first update.
    WxScreenPowerOn = Powered() ? std::min(55, WxScreenPowerOn + 1) : 50;
    if (gScreen.busy) return;
    WxPaint(element);
}

void WxKill() {
    // Only a set-up screen holds a brush; a second kill does nothing.
    if (!gScreen.set_up) return;
    if (gScreen.background_brush != 0) platform::DrawDeleteObject(gScreen.background_brush);
    gScreen.background_brush = 0;
    gScreen.screen_art = nullptr;
    gScreen.clouds_art = nullptr;
    gScreen.surface = nullptr;
    gScreen.set_up = false;
}

// --- Elements and rectangles.

namespace wl = wx_layout;
using gauge::ElementHeader;
using gauge::NeedleElement;

double PowerAngle(ElementHeader*) {
    return WxPowerKnobAngle();
}
double GainAngle(ElementHeader*) {
    return WxGainKnobAngle();
}
double TiltAngle(ElementHeader*) {
    return WxTiltKnobAngle();
}

// Element order in memory matches the chain order; each element's next list is its row of `next`.
struct WxElements {
    ElementHeader overlay;
    ElementHeader screen;
    NeedleElement power[2];
    NeedleElement gain[2];
    ElementHeader lamps[8];
    NeedleElement tilt[2];
    ElementHeader* next[16][2];
};

constexpr NeedleElement Knob(int32_t x, int32_t y, bool lit, ElementHeader** next,
                             gauge::ElementCallback callback) {
    // The unlit knob starts shown and the lit one hidden; WxVisibility swaps them with the panel
    // lighting.
    return NeedleRecord(lit ? wl::kKnobLit : wl::kKnobUnlit, x, y,
                        {wl::kKnobSize / 2, wl::kKnobSize / 2}, lit ? gauge::kImageHidden : 0u,
                        next, 0, callback);
}

// Lamp pair p (VAR, TGT, rings, sector) sits on the option row's key p.
constexpr ElementHeader Lamp(int k, ElementHeader** next) {
    // Lamp k belongs to option pair k / 2; odd k is the on lamp, hidden at first, and both are
    // centred on that option's key.
    const int pair = k / 2;
    const bool on = (k % 2) != 0;
    return StaticImageRecord(on ? wl::kLampOn : wl::kLampOff,
                             wl::KeyX(pair) + (wl::kKeyWidth - wl::kLampWidth) / 2,
                             wl::kOptionRowY + wl::kLampDy, on ? gauge::kImageHidden : 0u, next);
}

constexpr WxElements MakeElements(WxElements* self) {
    WxElements e{StaticImageRecord(wl::kOverlayLit, 0, 0, gauge::kImageHidden, self->next[0]),
                 {gauge::ElementType::StaticImage,
                  wl::kScreen,
                  {wl::kScreenX, wl::kScreenY},
                  gauge::kImageDrawnSurface,
                  self->next[1],
                  0,
                  0.0,
                  nullptr},
                 {Knob(wl::kPowerKnobX, wl::kPowerKnobY, false, self->next[2], PowerAngle),
                  Knob(wl::kPowerKnobX, wl::kPowerKnobY, true, self->next[3], PowerAngle)},
                 {Knob(wl::kGainKnobX, wl::kGainKnobY, false, self->next[4], GainAngle),
                  Knob(wl::kGainKnobX, wl::kGainKnobY, true, self->next[5], GainAngle)},
                 {Lamp(0, self->next[6]), Lamp(1, self->next[7]), Lamp(2, self->next[8]),
                  Lamp(3, self->next[9]), Lamp(4, self->next[10]), Lamp(5, self->next[11]),
                  Lamp(6, self->next[12]), Lamp(7, self->next[13])},
                 {Knob(wl::kTiltKnobX, wl::kTiltKnobY, false, self->next[14], TiltAngle),
                  Knob(wl::kTiltKnobX, wl::kTiltKnobY, true, self->next[15], TiltAngle)},
                 {}};
    ElementHeader* order[16] = {
        &self->overlay,         &self->screen,         &self->power[0].header,
        &self->power[1].header, &self->gain[0].header, &self->gain[1].header,
        &self->lamps[0],        &self->lamps[1],       &self->lamps[2],
        &self->lamps[3],        &self->lamps[4],       &self->lamps[5],
        &self->lamps[6],        &self->lamps[7],       &self->tilt[0].header,
        &self->tilt[1].header};
    // Links each element to the one after it; the last keeps the empty list from `{}`, ending the
    // chain.
    for (int k = 0; k < 15; ++k) e.next[k][0] = order[k + 1];
    return e;
}
// The elements point into themselves, which constinit allows since addresses of a static object
// are constant expressions.
constinit WxElements gElements = MakeElements(&gElements);

template <WxControl C>
int32_t ControlHandler(gauge::Point*, uint32_t) {
    return WxControlPress(C);
}
template <int Index>
int32_t RangeHandler(gauge::Point*, uint32_t) {
    return WxRangeKey(Index);
}

constexpr gauge::MouseRect Key(int i, int32_t row_y, gauge::MouseHandler h) {
    return MouseChild(wl::KeyX(i), row_y, wl::kKeyWidth, wl::kKeyHeight, kCursorHand, kClick, h);
}
constexpr int32_t kHalf = wl::kKnobSize / 2;
constexpr gauge::MouseRect KnobHalf(int32_t cx, int32_t cy, bool up, gauge::MouseHandler h) {
    // The right half of a knob turns it up and the left half down.
    return MouseChild(up ? cx : cx - kHalf, cy - kHalf, kHalf, wl::kKnobSize,
                      up ? kCursorIncrease : kCursorDecrease, kClick, h);
}

}  // namespace

// --- Interfaces.

void WxRadarUpdate() {
    SeedRandom();  // 1.
    // 2.-5.
    UpdatePower();
    // Unpowered resets, powered with time left warms up, and only then does the radar operate.
    if (WxRadarState.powered == 0) {
        ResetUnpowered();
    } else if (WxRadarState.warm_up_countdown > 0) {
        WarmUp();
    } else {
        Operate();
    }
    ToggleBlink();        // 6.
    SelectRange();        // 7.
    ClearRoseOverlays();  // 8.
    RequestRedraw();      // 9.
}

void WxPictureBuild() {
    // 1. Four answered points in, four new points out.
    if (WeatherSampleFlags[kWeatherPending].load(std::memory_order_acquire) == 0) {
        TakeSamples();
        RequestSamples();
    }
    // 2.
    if ((FrameChangeBits.load(std::memory_order_relaxed) & 0x04) == 0) return;
    BuildFanMap();    // 3.-5., made once
    FillFan();        // 3.-5.
    BlurAndColour();  // 6.-8.
    DetectTarget();   // 9.
}

int32_t WxCloudIntensity(const uint8_t* record, double distance_nm) {
    // A missing record and any distance not finite and above zero give intensity 0.
    if (record == nullptr || !(distance_nm > 0) || !std::isfinite(distance_nm)) return 0;
    const double altitude = static_cast<double>(Altitude);
    if (!std::isfinite(altitude) || !std::isfinite(WxTilt)) return 0;
    const double reach = distance_nm * kFeetPerNm;
    // With tilt 0 the beam spans about 0.0689 of the reach above and below the aircraft: at 10 nm,
    // about 60761 ft out, roughly ±4187 ft.
    const double beam_top = altitude - std::sin((WxTilt - kBeamHalfWidthDeg) * kDegToRad) * reach;
    const double beam_bottom =
        altitude - std::sin((WxTilt + kBeamHalfWidthDeg) * kDegToRad) * reach;
    if (!(beam_top - beam_bottom > 0)) return 0;
    int32_t layers = 0;
    // The layer count is read unaligned from the record and clamped, so a bad count reads no layer
    // past kWxMaxLayers.
    std::memcpy(&layers, record + kWxLayerCountOffset, 4);
    layers = std::clamp(layers, 0, kWxMaxLayers);
    double sum = 0.0;
    for (int i = 0; i < layers; ++i) {
        sum += LayerWeight(record + kWxLayersOffset + i * kWxLayerSize, beam_top, beam_bottom,
                           distance_nm);
    }
    const double scaled = sum * 12.0;
    // Weights sum to intensity at 12 per unit, saturating at 255, which a NaN sum also gives.
    if (!(scaled < 255.0)) return 255;
    return static_cast<int32_t>(scaled);
}

uint32_t WxColour(int32_t intensity) {
    int32_t v = std::clamp(intensity, 0, 255);
    if (WxRadarState.manual_gain_active != 0) {
        // Manual gain scales before banding: factor 64 halves 200 to 100, which is green.
        v = static_cast<int32_t>(
            std::min<int64_t>(255, static_cast<int64_t>(v) * WxGainFactor / 128));
        v = std::max(v, 0);
    }
    // The bands meet: 137 is green and 182 yellow.
    if (v >= 65 && v <= 137) return kWxGreen;
    if (v >= 138 && v <= 182) return kWxYellow;
    // In cycle mode red shows only while tick bit 0x04 is set, so red cells flash.
    if (v >= 183) {
        const bool cycle_off = WxRadarState.display_mode == kWxModeCycle &&
                               (TickCounter.load(std::memory_order_relaxed) & 0x04) == 0;
        return cycle_off ? kWxBlack : kWxRed;
    }
    return kWxBlack;
}

// Each entry holds the sum of source rows 0..y and columns 0..x, built from its left, upper and
// upper-left neighbours.
void WxIntegralImage(const uint8_t* source, int32_t width, int32_t height, uint32_t* sum) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = source[y * width + x];
            if (x > 0) v += sum[y * width + x - 1];
            if (y > 0) v += sum[(y - 1) * width + x];
            if (x > 0 && y > 0) v -= sum[(y - 1) * width + x - 1];
            sum[y * width + x] = v;
        }
    }
}

void WxBoxBlur(const uint8_t* source, int32_t width, int32_t height, uint8_t* result,
               const uint32_t* sum, int32_t rx, int32_t ry) {
    if (width <= 0 || height <= 0) return;
    // A negative radius means no blur: the source is copied.
    if (rx < 0 || ry < 0) {
        std::memcpy(result, source, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    // A summed-area entry with its indices clamped into the table; -1 rows
    // and columns still read the clamped edge, as the table is indexed.
    auto at = [&](int32_t y, int32_t x) -> int64_t {
        y = std::clamp(y, 0, height - 1);
        x = std::clamp(x, 0, width - 1);
        return sum[y * width + x];
    };
    // Every cell divides by the whole box even where the box runs past an edge, so edge cells come
    // out darker.
    const int64_t area = static_cast<int64_t>(2 * rx + 1) * (2 * ry + 1);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The clamped -1 index reads row or column 0's entry, which subtracts that row or
            // column, so it never counts.
            const int64_t total = at(y + ry, x + rx) - at(y - ry - 1, x + rx) -
                                  at(y + ry, x - rx - 1) + at(y - ry - 1, x - rx - 1);
            result[y * width + x] = static_cast<uint8_t>(std::clamp<int64_t>(total / area, 0, 255));
        }
    }
}

void WxBoxBlurRunning(const uint8_t* source, int32_t width, int32_t height, uint8_t* result,
                      uint32_t* columns, int32_t rx, int32_t ry) {
    if (width <= 0 || height <= 0) return;
    if (rx < 0 || ry < 0) {
        std::memcpy(result, source, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    // Gives the same values as WxBoxBlur; `columns` must hold width x height entries.
    const uint32_t area = static_cast<uint32_t>(2 * rx + 1) * static_cast<uint32_t>(2 * ry + 1);
    BoxSumsRunning(source, width, height, columns, rx, ry,
                   [=](int32_t y, int32_t x, uint32_t total) {
                       result[static_cast<std::ptrdiff_t>(y) * width + x] =
                           static_cast<uint8_t>(std::min<uint32_t>(total / area, 255));
                   });
}

platform::DrawRegion WxClipRegionCreate(int32_t width, int32_t height) {
    // Scales window coordinates to the surface with integer division: at width 326, x = 82 becomes
    // 164.
    auto sx = [&](int32_t x) { return static_cast<int32_t>(x * width / kWindowWidth); };
    auto sy = [&](int32_t y) { return static_cast<int32_t>(y * height / kWindowHeight); };
    // A wedge from the fan's apex near (82..86, 98) out past both screen sides at y 15.
    const DrawPoint fan[4] = {
        {sx(82), sy(98)}, {sx(-64), sy(15)}, {sx(235), sy(15)}, {sx(86), sy(98)}};
    platform::DrawRegion polygon{};
    platform::DrawRegionPolygon(&polygon, fan, 4);
    // A circle in window units centred on the apex at (82, 98), whose top reaches y 15.
    const platform::DrawRegion ellipse =
        platform::DrawRegionEllipse(DrawRect{sx(-1), sy(15), sx(165), sy(181)});
    platform::DrawRegion region = polygon;
    // The drawn area is the wedge cut to the circle.
    platform::DrawRegionAnd(&region, polygon, ellipse);
    return region;
}

void WxTestPatternDraw(DrawContext* dc) {
    // Drawn only in test mode, clipped to the radar area.
    if (dc == nullptr || WxRadarState.display_mode != kWxModeTest) return;
    ClipToRadar(dc);
    if (WxBlink != 0) {
        Pen(dc, kEfisRed);
        // Outer arcs 0..31 form the red band, shown only while WxBlink is set; yellow and dark
        // green bands follow inwards.
        for (int32_t i = 0; i <= 31; ++i) UpperArc(dc, i);
    }
    Pen(dc, kEfisYellow);
    for (int32_t i = 32; i <= 47; ++i) UpperArc(dc, i);
    Pen(dc, kEfisDarkGreen);
    for (int32_t i = 48; i <= 62; ++i) UpperArc(dc, i);
    platform::DrawResetClip(dc);
}

void WxPictureDraw(DrawContext* dc) {
    const int32_t mode = WxRadarState.display_mode;
    if (dc == nullptr || (mode != kWxModeWeather && mode != kWxModeCycle)) return;
    ClipToRadar(dc);
    platform::DrawStretchDib(dc, 13, 12, 138, 90, &WxPictureFront().pixels[0][0], kWxPictureWidth,
                             kWxPictureHeight, true, platform::DrawBlitRop::SrcPaint);
    platform::DrawResetClip(dc);
}

void WxScanLinesDraw(DrawContext* dc) {
    if (dc == nullptr) return;
    const int32_t mode = WxRadarState.display_mode;
    ClipToRadar(dc);
    Pen(dc, mode == kWxModeTest ? kEfisCyan : kEfisWhite);
    // Five radial lines at 0, ±30 and ±60 degrees about the apex, then the rotation is reset so
    // later rotated drawing starts plain.
    if (WxRangeRings != 0) {
        for (float angle : {0.0f, -30.0f, -60.0f, 30.0f, 60.0f}) {
            SetRotation(82, 98, angle, 0);
            RotLine(dc, 82, 85, 82, 15);
        }
        SetRotation(0, 0, 0.0f, 0);
    }
    // Counted on each paint whatever the mode, so the test time runs in painted pictures.
    const bool testing = CountTest();
    // Warm-up, test and standby hide the range arcs except while the test countdown runs.
    const bool quiet = mode == kWxModeWarmUp || mode == kWxModeTest || mode == kWxModeStandby;
    if (!quiet || testing) {
        // Arcs at insets 0, 16, 33 and 49, since 16.6 x k is truncated.
        for (int32_t k = 0; k < 4; ++k) UpperArc(dc, static_cast<int32_t>(16.6 * k));
    }
    platform::DrawResetClip(dc);
}

void WxLegendsDraw(DrawContext* dc) {
    if (dc == nullptr) return;
    const WxRadarRecord& s = WxRadarState;
    const int32_t mode = s.display_mode;
    platform::DrawSetBkMode(dc, true);
    platform::DrawSetBkColour(dc, kBackgroundColour);
    platform::DrawSelectObject(dc, EfisFonts[1]);
    platform::DrawSetTextAlign(dc, platform::kDrawTaCenter | platform::kDrawTaTop);
    TextColour(dc, kEfisWhite);
    // 1. Colour key.
    if (mode == kWxModeTest || mode == kWxModeWeather || mode == kWxModeCycle ||
        mode == kWxModeMap) {
        Pen(dc, kEfisGrey);
        // Map mode uses its own three key colours; the others share dark green, olive and dark
        // red.
        const int keys[3] = {mode == kWxModeMap ? kEfisBrown : kEfisDarkGreen, kEfisOlive,
                             mode == kWxModeMap ? kEfisTeal : kEfisDarkRed};
        for (int i = 0; i < 3; ++i) {
            platform::DrawSelectObject(dc, EfisBrushes[keys[i]]);
            platform::DrawRectangle(dc, DrawRect{20 + 8 * i, 70, 28 + 8 * i, 78});
        }
    }
    // 2. Mode.
    static constexpr const char* kModes[7] = {nullptr, "SBY", "TEST", "SBY", "WX", "CYC", "MAP"};
    // WAIT takes the mode legend's place for the whole warm-up in which it was set.
    if (s.wait != 0) {
        Text(dc, 28, 11, "WAIT");
    } else if (mode >= 1 && mode <= 6) {
        const bool low = mode == kWxModeWarmUp || mode == kWxModeStandby;
        // Warm-up and standby legends sit high at y 11, the others low at y 81.
        Text(dc, 28, low ? 11 : 81, kModes[mode]);
    }
    // 3.
    if (mode > kWxModeStandby) {
        if (s.gcr != 0) Text(dc, 50, 81, "GCR");
        // RCT blinks with WxBlink; GCR stays steady.
        if (s.rct != 0 && WxBlink != 0) Text(dc, 69, 81, "RCT");
    }
    // 4. Tilt.
    char tilt[16];
    // A tilt that is not finite prints as 0.0.
    std::snprintf(tilt, sizeof tilt, "%2.1f", std::isfinite(WxTilt) ? WxTilt : 0.0);
    Text(dc, 132, 80, tilt);
    // 5. Range labels.
    TextColour(dc, mode == kWxModeTest ? kEfisCyan : kEfisWhite);
    const bool testing = CountTest();
    // Range labels follow the range index: index 3 prints 100, 80, 60 and 40 from top to bottom.
    if ((mode != kWxModeWarmUp && mode != kWxModeStandby) || testing) {
        static constexpr const char* kLabels[6][4] = {
            {"10", "10", "7.5", "5"},  {"25", "20", "15", "10"},    {"50", "40", "30", "20"},
            {"100", "80", "60", "40"}, {"200", "160", "120", "80"}, {"300", "240", "180", "120"}};
        static constexpr DrawPoint kAt[4] = {{115, 10}, {126, 38}, {122, 72}, {112, 87}};
        const int index = std::clamp(WxRangeIndex, 0, 5);
        for (int i = 0; i < 4; ++i) Text(dc, kAt[i].x, kAt[i].y, kLabels[index][i]);
    }
    // 6.
    TextColour(dc, kEfisWhite);
    if (s.manual_gain_active != 0) Text(dc, 125, 18, "VAR");
    // 7. Target alert.
    if (s.target_alert_enabled != 0) {
        Pen(dc, kEfisRed);
        // A detected target widens the box and blinks TGT; otherwise a small box holds a steady T.
        if (s.target_detected != 0) {
            static constexpr DrawPoint kBox[5] = {{9, 10}, {40, 10}, {40, 22}, {10, 22}, {9, 10}};
            platform::DrawMoveTo(dc, kBox[0].x, kBox[0].y);
            for (int i = 1; i < 5; ++i) platform::DrawLineTo(dc, kBox[i].x, kBox[i].y);
            if (WxBlink != 0) Text(dc, 25, 11, "TGT");
        } else {
            static constexpr DrawPoint kBox[5] = {{19, 10}, {30, 10}, {30, 21}, {19, 21}, {19, 10}};
            platform::DrawMoveTo(dc, kBox[0].x, kBox[0].y);
            for (int i = 1; i < 5; ++i) platform::DrawLineTo(dc, kBox[i].x, kBox[i].y);
            Text(dc, 25, 11, "T");
        }
        Pen(dc, kEfisWhite);
    }
    // 8.
    platform::DrawSetBkMode(dc, false);
    TextColour(dc, kEfisWhite);
}

void HsiWxOverlayDraw(DrawContext* dc, const platform::DrawRegion& arc_window, int side) {
    // Only sides 0 and 1 exist, and a side with its overlay off draws nothing.
    if (dc == nullptr || side < 0 || side > 1) return;
    const DisplayControlRecord& control = side == 0 ? DisplayControlState1 : DisplayControlState2;
    if (control.Overlay == 0) return;
    platform::DrawSelectClipRegion(dc, arc_window);
    // Side 0 checks display screens 4 and 5, side 1 screens 6 and 7; either being set up allows
    // the overlay.
    const DisplayScreen& screen_2d = DisplayScreens[4 + 2 * side];
    const DisplayScreen& screen_vc = DisplayScreens[5 + 2 * side];
    const bool set_up = (!screen_2d.setup_pending && screen_2d.surface != nullptr) ||
                        (!screen_vc.setup_pending && screen_vc.surface != nullptr);
    if (set_up && WxRadarState.display_mode >= kWxModeWeather) {
        // ORs the front picture over the display's arc window, clipped to it.
        platform::DrawStretchDib(dc, 7, 17, 151, 98, &WxPictureFront().pixels[0][0],
                                 kWxPictureWidth, kWxPictureHeight, true,
                                 platform::DrawBlitRop::SrcPaint);
    }
    platform::DrawResetClip(dc);
}

void HsiWxOverlayKeyAdd(RepaintKeyBuilder& key, int side) {
    if (side < 0 || side > 1) return;
    const DisplayControlRecord& control = side == 0 ? DisplayControlState1 : DisplayControlState2;
    // Adds the same inputs HsiWxOverlayDraw decides by, so the key changes exactly when the
    // overlay's drawing would.
    key.Add(control.Overlay != 0);
    if (control.Overlay == 0) return;
    const DisplayScreen& screen_2d = DisplayScreens[4 + 2 * side];
    const DisplayScreen& screen_vc = DisplayScreens[5 + 2 * side];
    const bool set_up = (!screen_2d.setup_pending && screen_2d.surface != nullptr) ||
                        (!screen_vc.setup_pending && screen_vc.surface != nullptr);
    const bool blitted = set_up && WxRadarState.display_mode >= kWxModeWeather;
    key.Add(blitted);
    // The serial changes only when a published picture differs, so an unchanged radar leaves the
    // key as it is.
    if (blitted) key.Add(WxPictureSerial.load(std::memory_order_acquire));
}

// --- Controls.

int32_t WxControlPress(WxControl control) {
    WxRadarRecord& s = WxRadarState;
    switch (control) {
        case WxControl::Power:
            // Power toggles even unpowered; mode keys below do nothing without power, but still
            // click.
            Toggle(s.power_switch);
            return Finish(true);
        case WxControl::Test:
            if (Powered()) {
                // Test runs only from standby, with a full countdown; pressing it in any other
                // mode goes back to standby.
                if (s.selected_mode == kWxModeStandby) {
                    s.selected_mode = kWxModeTest;
                    s.test_countdown = kWxTestFrames;
                } else {
                    s.selected_mode = kWxModeStandby;
                }
            }
            return Finish(true);
        case WxControl::WeatherCycle:
            if (Powered()) {
                // From any mode but weather this selects weather; weather and cycle alternate.
                s.selected_mode = s.selected_mode == kWxModeWeather ? kWxModeCycle : kWxModeWeather;
            }
            return Finish(true);
        case WxControl::Map:
            if (Powered()) {
                // Map toggles with standby; Operate applies the choice on the next update.
                s.selected_mode = s.selected_mode != kWxModeMap ? kWxModeMap : kWxModeStandby;
            }
            return Finish(true);
        case WxControl::Rct:
            if (Powered()) Toggle(s.rct);
            return Finish(true);
        case WxControl::Gcr:
            if (Powered()) Toggle(s.gcr);
            return Finish(true);
        case WxControl::Var:
            // VAR, TGT, rings and sector toggle even unpowered and ask for a redraw so the lamps
            // and legends follow.
            Toggle(s.var_selected);
            WxRedraw = 1;
            return Finish(true);
        case WxControl::Tgt:
            Toggle(s.tgt_selected);
            WxRedraw = 1;
            return Finish(true);
        case WxControl::Rings:
            Toggle(WxRangeRings);
            WxRedraw = 1;
            return Finish(true);
        case WxControl::Sector:
            Toggle(WxButton2);
            WxRedraw = 1;
            return Finish(true);
        case WxControl::GainUp:
        case WxControl::GainDown:
            // Gain and tilt turn silently, saturating at their limits.
            WxGain = std::clamp(WxGain + (control == WxControl::GainUp ? 5 : -5), 0, 100);
            WxRedraw = 1;
            return Finish(false);
        case WxControl::TiltUp:
        case WxControl::TiltDown:
            WxTilt = std::clamp(WxTilt + (control == WxControl::TiltUp ? 0.5 : -0.5), -7.5, 7.5);
            WxRedraw = 1;
            return Finish(false);
    }
    return Finish(false);
}

int32_t WxRangeKey(int32_t range_index) {
    // The range changes only while the left essential bus is powered; the click plays either way.
    if (BusPowered.get(kPoweredLeftEssential) != 0) WxRangeIndex = std::clamp(range_index, 0, 5);
    return Finish(true);
}

double WxPowerKnobAngle() {
    // The power knob rests at 150 degrees when on and -45 when off.
    return WxRadarState.power_switch != 0 ? 150.0 : -45.0;
}

double WxGainKnobAngle() {
    // Gain 0 turns the knob to -5 degrees, 50 to 95 and 100 to 195.
    return WxGain * 2.0 - 5.0;
}

double WxTiltKnobAngle() {
    // Tilt -7.5 turns the knob to 142.5 degrees, 0 to 180 and 7.5 to 217.5.
    return WxTilt * 5.0 + 180.0;
}

// The chain starts at the overlay; the null entry ends the list.
gauge::ElementHeader* WxDisplayElementList[2] = {&gElements.overlay, nullptr};

// One parent, the power knob, five mode keys, six range keys, four option keys, four knob halves
// and the end marker make 22 entries.
gauge::MouseRect WxDisplayMouseRect[22] = {
    MouseParent(wl::kWidth, wl::kHeight),
    MouseChild(wl::kPowerKnobX - kHalf, wl::kPowerKnobY - kHalf, wl::kKnobSize, wl::kKnobSize,
               kCursorHand, kClick, ControlHandler<WxControl::Power>),
    Key(0, wl::kModeRowY, ControlHandler<WxControl::Test>),
    Key(1, wl::kModeRowY, ControlHandler<WxControl::WeatherCycle>),
    Key(2, wl::kModeRowY, ControlHandler<WxControl::Map>),
    Key(3, wl::kModeRowY, ControlHandler<WxControl::Rct>),
    Key(4, wl::kModeRowY, ControlHandler<WxControl::Gcr>),
    Key(0, wl::kRangeRowY, RangeHandler<5>),
    Key(1, wl::kRangeRowY, RangeHandler<4>),
    Key(2, wl::kRangeRowY, RangeHandler<3>),
    Key(3, wl::kRangeRowY, RangeHandler<2>),
    Key(4, wl::kRangeRowY, RangeHandler<1>),
    Key(5, wl::kRangeRowY, RangeHandler<0>),
    Key(0, wl::kOptionRowY, ControlHandler<WxControl::Var>),
    Key(1, wl::kOptionRowY, ControlHandler<WxControl::Tgt>),
    Key(2, wl::kOptionRowY, ControlHandler<WxControl::Rings>),
    Key(3, wl::kOptionRowY, ControlHandler<WxControl::Sector>),
    KnobHalf(wl::kGainKnobX, wl::kGainKnobY, true, ControlHandler<WxControl::GainUp>),
    KnobHalf(wl::kGainKnobX, wl::kGainKnobY, false, ControlHandler<WxControl::GainDown>),
    KnobHalf(wl::kTiltKnobX, wl::kTiltKnobY, true, ControlHandler<WxControl::TiltUp>),
    KnobHalf(wl::kTiltKnobX, wl::kTiltKnobY, false, ControlHandler<WxControl::TiltDown>),
    MouseEnd()};

void WxDisplayCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (gauge == nullptr) return;
    switch (service) {
        case gauge::kServiceInstall:
            gScreen.header = gauge;
            // Forces SetupWxRadarScreen to redo its setup on the next update.
            gScreen.setup_pending = true;
            break;
        case kServiceInitialise:
            gScreen.header = gauge;
            break;
        case gauge::kServiceUpdate:
            WxUpdate(gauge);
            break;
        case gauge::kServiceKill:
            // Frees the background brush; the next install and update set the screen up again.
            WxKill();
            break;
        default:
            break;
    }
}

}  // namespace zu
