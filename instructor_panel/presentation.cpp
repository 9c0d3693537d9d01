/*
 * Turns the form's per-group state and value arrays into what the five system pages show, and
 * holds the design tables that say which failure controls each component offers. Each Show routine
 * takes one group's arrays and walks its page's tagged shapes or pictures. It maps each tag to an
 * array index, colours that control through one of the colour routines, then places or labels the
 * page's gauges and asks the form to repaint. Readings pass through a number formatter into
 * ShowReading, which falls back to "---" when the number is missing or does not fit. The small
 * setters skip null widgets.
 */
#include "presentation.h"

#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "form.h"
#include "widgets.h"

namespace rizezo {

namespace {

// Design data: which failure controls each component offers (1 = enabled).
// Hydraulics, by component index 0..21: leak, inoperative, hot.
constexpr bool kHydraulicAvailability[22][kHydraulicFailureCount] = {
    {1, 1, 1}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
    {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0},
    {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
};

// Powerplants, by selection -1..22: inoperative, failed opened, failed
// closed, fire, hang start, hot start, oil leak, no cut off, SELECT fail,
// ARM fail.
constexpr bool kPowerplantAvailability[24][kPowerplantFailureCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // -1 nothing selected
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //  0 standby pump 1
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //  1 PCU pump 1
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  //  2 governor 1
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  //  3 OSGV 1
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  //  4 MFV 1
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  //  5 AFV 1
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //  6
    {1, 0, 0, 1, 1, 1, 1, 1, 0, 0},  //  7 ENGINE #1
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //  8 ECU 1
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //  9 synchrophaser
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 10 TRQ 1
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 11 engine 1 oil
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 12 standby pump 2
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 13 PCU pump 2
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 14 governor 2
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 15 OSGV 2
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 16 MFV 2
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 17 AFV 2
    {1, 0, 0, 1, 1, 1, 1, 1, 0, 0},  // 18 ENGINE #2
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 19 ECU 2
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 20 TRQ 2
    {1, 0, 0, 0, 0, 0, 0, 0, 1, 1},  // 21 autofeather
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 22 engine 2 oil
};

// Flight surfaces, by selection -1..12: inoperative, fully deflect L, fully
// deflect R, free floating, trim failure, jammed, disagree.
constexpr bool kSurfaceAvailability[14][kSurfaceFailureCount] = {
    {0, 0, 0, 0, 0, 0, 0},  // -1 nothing selected
    {0, 0, 0, 1, 0, 0, 0},  //  0 elevator 1
    {0, 0, 0, 1, 0, 0, 0},  //  1 elevator 2
    {1, 1, 1, 0, 0, 0, 0},  //  2 rudder
    {1, 0, 0, 0, 0, 0, 1},  //  3 left flap
    {1, 0, 0, 0, 0, 0, 1},  //  4 right flap
    {1, 0, 0, 0, 0, 0, 0},  //  5 aileron 1
    {1, 0, 0, 0, 0, 0, 0},  //  6 aileron 2
    {0, 1, 0, 0, 0, 1, 0},  //  7 left outboard spoiler
    {0, 0, 1, 0, 0, 1, 0},  //  8 right outboard spoiler
    {0, 1, 0, 0, 0, 1, 0},  //  9 left inboard spoiler
    {0, 0, 1, 0, 0, 1, 0},  // 10 right inboard spoiler
    {0, 1, 0, 0, 0, 1, 0},  // 11
    {0, 0, 1, 0, 0, 1, 0},  // 12
};

// Reads one cell of an availability table, answering false for any row or column outside it
// instead of reading past the array, so an unknown index offers no failure.
template <size_t Rows, size_t Columns>
bool Lookup(const bool (&table)[Rows][Columns], int row, int column) {
    if (row < 0 || static_cast<size_t>(row) >= Rows) return false;
    if (column < 0 || static_cast<size_t>(column) >= Columns) return false;
    return table[row][column];
}

// Sets the text only when it differs, so an unchanged reading is not written again on every
// refresh.
void SetLabel(QLabel* label, const QString& text) {
    if (label != nullptr && label->text() != text) label->setText(text);
}

// Holds the position to the bar's own range; a reading above the maximum pins the bar full rather
// than being ignored.
void SetBar(QProgressBar* bar, int position) {
    if (bar == nullptr) return;
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

// isHidden() equal to the wanted visibility means the widget is in the other state, so only then
// is it switched.
void SetVisible(QWidget* widget, bool visible) {
    if (widget != nullptr && widget->isHidden() == visible) widget->setVisible(visible);
}

// Shapes of a sheet, its direct children only or every one inside it.
template <typename T>
QList<T*> Controls(QWidget* parent, bool direct_only) {
    // An empty name matches every child of type T; direct_only chooses between the sheet's own
    // children and all of its descendants.
    if (parent == nullptr) return {};
    return parent->findChildren<T*>(
        QString(), direct_only ? Qt::FindDirectChildrenOnly : Qt::FindChildrenRecursively);
}

void MoveLeft(QWidget* widget, int left) {
    if (widget != nullptr && widget->x() != left) widget->move(left, widget->y());
}

// The top edge and height change while left and width stay. A height at or below 0 becomes 0 and
// hides the widget, so an empty or negative level draws nothing.
void SetTopHeight(QWidget* widget, int top, int height) {
    if (widget == nullptr) return;
    height = std::max(height, 0);
    widget->setGeometry(widget->x(), top, widget->width(), height);
    SetVisible(widget, height > 0);
}

// The pitch-change actuator pair of one propeller from its blade angle.
void PlaceActuators(TagShape* first, TagShape* second, float blade_angle) {
    // Example: a blade angle of 0.5 gives a = 28.5 and e = trunc(40.5 / 3.7333333) = 10, so the
    // pair sits at 109 and 119. The clamp keeps e within 0..27, which keeps the first actuator
    // between 119 and 92.
    const double a = std::clamp(static_cast<double>(blade_angle) * 57.0, -12.0, 90.0);
    const int e = TruncReading((a + 12.0) / 3.7333333);
    MoveLeft(first, 119 - e);
    MoveLeft(second, 129 - e);
}

void PlaceStandbyOil(TagShape* level, float fraction) {
    // Example: a fraction of 0.5 gives a height of 18.5, so the level is 18 high with its top at
    // trunc(18.5) + 7 = 25. It grows upward from a fixed bottom, and a fraction of 0 hides it.
    const double height = static_cast<double>(fraction) * 37.0;
    SetTopHeight(level, TruncReading(37.0 - height) + 7, TruncReading(height));
}

void PlaceEngineOil(TagShape* level, float quarts) {
    // Example: 3 quarts gives 15.5, so the level is 15 high with its top at trunc(15.5) + 9 = 24.
    const double height = static_cast<double>(quarts) * 5.166666;
    SetTopHeight(level, TruncReading(31.0 - height) + 9, TruncReading(height));
}

// Picks the word a picture's name must contain for this colour: failed pictures need "RED",
// available ones "GREEN", and every other colour (idle or button face) "GRAY".
bool ContainsColourName(const QString& name, const QColor& colour) {
    const QString upper = name.toUpper();
    if (colour == colours::kFailed) return upper.contains("RED");
    if (colour == colours::kAvailable) return upper.contains("GREEN");
    return upper.contains("GRAY");
}

}  // namespace

// Hydraulic indices map straight to rows, so index -1 is refused by Lookup's bounds check.
bool HydraulicFailureAvailable(int index, HydraulicFailure failure) {
    return Lookup(kHydraulicAvailability, index, failure);
}

bool PowerplantFailureAvailable(int index, PowerplantFailure failure) {
    if (index < -1) return false;
    // Row 0 is the all-zero "nothing selected" row, so index -1 maps to it and index 7 (ENGINE #1)
    // reads row 8.
    return Lookup(kPowerplantAvailability, index + 1, failure);
}

bool SurfaceFailureAvailable(int index, SurfaceFailure failure) {
    if (index < -1) return false;
    return Lookup(kSurfaceAvailability, index + 1, failure);
}

// Selection outranks failure: a selected, failed shape is painted in the selected colour.
QColor HydraulicShapeColour(int state, bool selected) {
    if (selected) return colours::kSelected;
    return state != 0 ? colours::kFailed : colours::kHydraulicIdle;
}

QColor StateColour(int state, float value) {
    if (state != 0) return colours::kFailed;
    return value != 0.0f ? colours::kAvailable : colours::kIdle;
}

// Tags 206, 207 and 218 rest in the idle colour and the other tags in button face. Above tag 222
// the state is ignored, so a tag of 230 with state 1 and value 0 stays button face.
QColor PowerplantStateColour(int tag, int state, float value, bool selected) {
    if (selected) return colours::kSelected;
    const QColor idle =
        (tag == 206 || tag == 207 || tag == 218) ? colours::kIdle : colours::kButtonFace;
    // Tags above 222 are status lines: they carry no failure state.
    if (tag <= 222 && state != 0) return colours::kFailed;
    return value != 0.0f ? colours::kAvailable : idle;
}

QColor SurfaceColour(int state, float value) {
    if (state != 0) return colours::kFailed;
    return value != 0.0f ? colours::kAvailable : colours::kButtonFace;
}

void PaintSurfaceControl(QWidget* control, int state, float value, bool selected) {
    const QColor colour = SurfaceColour(state, value);
    bool visible = true;
    if (auto* shape = qobject_cast<TagShape*>(control)) {
        shape->SetBrushColour(selected ? colours::kSelected : colour);
        shape->SetSelected(selected);
    } else {
        // A picture has no brush. Each picture stands for one colour through its name, so among
        // pictures with the same tag, only those naming the current colour, or "WHITE" when
        // selected, stay shown.
        const QString name = control->objectName().toUpper();
        visible = selected ? name.contains("WHITE") : ContainsColourName(name, colour);
        if (auto* picture = qobject_cast<Picture*>(control)) picture->SetSelected(selected);
    }
    // Raising a control that has just been shown puts it above its siblings, so the newly shown
    // picture is not drawn under the one it replaces.
    if (visible && control->isHidden()) {
        control->setVisible(true);
        control->raise();
    } else if (!visible && !control->isHidden()) {
        control->setVisible(false);
    }
}

// NaN reads 0 and values beyond the int range saturate instead of overflowing the cast. Otherwise
// the cast truncates toward zero, so -2.7 gives -2 and 2.7 gives 2.
int TruncReading(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// A reading that is no number (or an endless one) is never painted as such.
constexpr char kNoReading[] = "---";
// Units carry their leading space, so a label reads "3000 PSI" or "--- PSI".
constexpr char kPsi[] = " PSI";
constexpr char kQuarts[] = " Quarts";
constexpr char kPercent[] = " %";

// With 15 significant digits a float prints whole, for example 3000 or 2999.5. A non-finite
// reading yields an empty string, which ShowReading turns into "---".
QString PressureNumber(float psi) {
    if (!std::isfinite(psi)) return QString();
    return QString::number(psi, 'g', 15);
}

// With two significant digits, 3.46 quarts reads "3.5" and 12.3 reads "12".
QString QuantityNumber(float quarts) {
    if (!std::isfinite(quarts)) return QString();
    return QString::number(quarts, 'g', 2);
}

// The accumulator's charge in whole per cent, held to 0..100: a pressure
// below 0 psi (a damaged reading) reads 0 %, never a negative percentage.
QString AccumulatorNumber(float psi) {
    if (!std::isfinite(psi)) return QString();
    // Example: 1440 psi gives 50 %, and 3000 psi gives 104.2, held to 100 %.
    const double percent = std::clamp(static_cast<double>(psi) / 28.8, 0.0, 100.0);
    return QString::number(TruncReading(percent));
}

bool FitsLabel(const QLabel& label, const QString& text) {
    // Only the width inside the label's contents rectangle less its margin on both sides counts;
    // the text's advance in the label's font must not exceed it.
    const int room = label.contentsRect().width() - 2 * label.margin();
    return label.fontMetrics().horizontalAdvance(text) <= room;
}

void ShowReading(QLabel* label, const QString& number, const char* unit) {
    if (label == nullptr) return;
    const QString text = number + unit;
    // An empty number and a number too wide for the label both give "---" with the unit.
    const bool shown = !number.isEmpty() && FitsLabel(*label, text);
    SetLabel(label, shown ? text : QString(kNoReading) + unit);
}

void ShowHydraulics(Tform1& form) {
    GroupArrays group = form.Arrays().ForGroup(kGroupHydraulics);
    // Hydraulic shapes carry 1-based tags: tag N shows state N-1. Tag 0, negative tags and tags
    // past the arrays are skipped.
    for (TagShape* shape : Controls<TagShape>(form.Hydraulics, true)) {
        const int tag = Tag(shape);
        if (tag <= 0 || !group.HasState(tag - 1)) continue;
        // The selection index is 0-based like the arrays, so it matches the shape whose tag is one
        // higher.
        const bool selected = form.Selected() && tag == form.SelectedIndex() + 1;
        shape->SetBrushColour(HydraulicShapeColour(group.State(tag - 1), selected));
        shape->SetSelected(selected);
    }
    const std::pair<QLabel*, int> pressures[] = {
        {form.Hydraulics_N1_main_PSI_label, zu::kHydValueSystem1Pressure},
        {form.Hydraulics_N2_main_PSI_label, zu::kHydValueSystem2Pressure},
        {form.Hydraulics_N1_EGP_PSI_label, zu::kHydValueEdp1Pressure},
        {form.Hydraulics_N2_EGP_PSI_label, zu::kHydValueEdp2Pressure},
        {form.Hydraulics_N1_SBY_PSI_label, zu::kHydValueStby1Pressure},
        {form.Hydraulics_N2_SBY_PSI_label, zu::kHydValueStby2Pressure},
        {form.Hydraulics_N2_line_SBY_PSI_label, zu::kHydValueStby2LinePressure}};
    for (const auto& [label, index] : pressures) {
        ShowReading(label, PressureNumber(group.Value(index)), kPsi);
    }
    const bool isolated = group.Value(zu::kHydValueReservoir2Isolation) != 0.0f;
    SetVisible(form.N2_RSV_pipe_shape_closed, isolated);
    SetVisible(form.N2_RSV_pipe_shape_open, !isolated);
    ShowReading(form.Hydraulics_N1_Reservoir_qty_label,
                QuantityNumber(group.Value(zu::kHydValueReservoir1Quarts)), kQuarts);
    // The bar gets quarts times 100, for example 2.5 quarts becomes 250, held to the bar's range
    // by SetBar.
    SetBar(form.Hydr_reservoir1, TruncReading(group.Value(zu::kHydValueReservoir1Quarts) * 100.0));
    ShowReading(form.Hydraulics_N2_Reservoir_qty_label,
                QuantityNumber(group.Value(zu::kHydValueReservoir2Quarts)), kQuarts);
    SetBar(form.Hydr_reservoir2, TruncReading(group.Value(zu::kHydValueReservoir2Quarts) * 100.0));
    SetVisible(form.PTUArrowImage, group.Value(zu::kHydValuePtuRunning) != 0.0f);
    ShowReading(form.ParkingAccumulatorQty,
                AccumulatorNumber(group.Value(zu::kHydValueParkingAccumulator)), kPercent);
    // The bar takes the raw pressure truncated to an integer, not the percentage the label shows;
    // SetBar keeps it within the bar's range.
    SetBar(form.ParkingBreakReservour, TruncReading(group.Value(zu::kHydValueParkingAccumulator)));
    form.update();
}

void ShowElectrics(Tform1& form) {
    GroupArrays group = form.Arrays().ForGroup(kGroupElectrics);
    for (TagShape* shape : Controls<TagShape>(form.Electrics, true)) {
        // Electric shapes are tagged from 100, so tag 100 is index 0 and tags below 100 are
        // skipped.
        const int index = Tag(shape) - 100;
        if (index < 0 || !group.HasState(index)) continue;
        shape->SetBrushColour(StateColour(group.State(index), group.Value(index)));
    }
    for (const Tform1::SwitchPictures& pictures : form.electric_switches) {
        // Any positive value shows the closed pictures and hides the open ones; zero, negative or
        // NaN values show the open ones.
        const bool closed = group.Value(pictures.value_index) > 0.0f;
        for (Picture* picture : pictures.closed) SetVisible(picture, closed);
        for (Picture* picture : pictures.open) SetVisible(picture, !closed);
    }
    // 0 shows the centre picture, 1 the right one, and any other value the left one. The three
    // tests exclude each other and cover every value, so exactly one picture shows.
    const float selector = group.Value(zu::kElecValueAuxInvSelector);
    SetVisible(form.sw_aux_inv_c, selector == 0.0f);
    SetVisible(form.sw_aux_inv_r, selector == 1.0f);
    SetVisible(form.sw_aux_inv_l, selector != 0.0f && selector != 1.0f);
    form.update();
}

void ShowPowerplants(Tform1& form) {
    GroupArrays group = form.Arrays().ForGroup(kGroupPowerplants);
    // Searches all descendants, not only direct children, so shapes nested in frames on the page
    // are found too.
    for (TagShape* shape : Controls<TagShape>(form.Powerplants, false)) {
        const int tag = Tag(shape);
        // Only tags 200..245 are considered, and HasValue rather than HasState decides whether the
        // index exists.
        if (tag < 200 || tag > 245 || !group.HasValue(tag - 200)) continue;
        const int index = tag - 200;
        // Powerplant selection indices are offset by 200, so selection 7 highlights tag 207.
        const bool selected = form.Selected() && tag == form.SelectedIndex() + 200;
        shape->SetBrushColour(
            PowerplantStateColour(tag, group.State(index), group.Value(index), selected));
        shape->SetSelected(selected);
    }
    PlaceActuators(form.PCU1_act_1, form.PCU1_act_2, group.Value(zu::kPpValueBladeAngle1));
    PlaceActuators(form.PCU2_act_1, form.PCU2_act_2, group.Value(zu::kPpValueBladeAngle2));
    PlaceStandbyOil(form.LeftStandbyOilReservour, group.Value(zu::kPpValueStbyOilQty1));
    PlaceStandbyOil(form.RightStandbyOilReservour, group.Value(zu::kPpValueStbyOilQty2));
    PlaceEngineOil(form.EngineOilReservour1, group.Value(zu::kPpValueEngineOilQty1));
    PlaceEngineOil(form.EngineOilReservour2, group.Value(zu::kPpValueEngineOilQty2));
    form.update();
}

void ShowFlightSurfaces(Tform1& form) {
    // Nothing is repainted unless the flight-surfaces page is the active one and its panel exists.
    if (form.ActivePage() != kPageFlightSurfaces || form.Panel4 == nullptr) return;
    GroupArrays group = form.Arrays().ForGroup(kGroupFlightSurfaces);
    // Only direct children that are TagShapes or Pictures are painted; every other widget on the
    // panel is left alone.
    for (QWidget* control : Controls<QWidget>(form.Panel4, true)) {
        if (qobject_cast<TagShape*>(control) == nullptr &&
            qobject_cast<Picture*>(control) == nullptr)
            continue;
        const int tag = Tag(control);
        if (tag <= 0 || !group.HasState(tag - 1)) continue;
        const bool selected = form.Selected() && tag == form.SelectedIndex() + 1;
        PaintSurfaceControl(control, group.State(tag - 1), group.Value(tag - 1), selected);
    }
    form.update();
}

void ShowAvionics(Tform1& form) {
    GroupArrays group = form.Arrays().ForGroup(kGroupAvionics);
    for (TagShape* shape : Controls<TagShape>(form.Avionics, true)) {
        const int tag = Tag(shape);
        // Avionics tags are used directly as 0-based indices, and tags of 100 and above are
        // skipped.
        if (tag >= 100 || !group.HasState(tag)) continue;
        shape->SetBrushColour(StateColour(group.State(tag), group.Value(tag)));
    }
    form.update();
}

// Each routine requests its own repaint. ShowFlightSurfaces returns at once unless its page is
// active.
void ShowAll(Tform1& form) {
    ShowElectrics(form);
    ShowHydraulics(form);
    ShowPowerplants(form);
    ShowFlightSurfaces(form);
    ShowAvionics(form);
}

}  // namespace rizezo
