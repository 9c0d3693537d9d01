// The simulator's side of saved flights (members of Simulator): the start-up
// flight published to the module, a pilot's save, and the wait for the
// module's own section (see simulator.h). The file format is
// saved_flights.cpp's.
#include <algorithm>
#include <cstring>

#include "radio_words.h"
#include "text_util.h"
#include "zu/platform/paths.h"
#include "zu/platform/timer.h"
#include "zu/simhost/saved_flights.h"
#include "zu/simhost/simulator.h"

namespace zu::simhost {
namespace {

// Loads and checks a start-up flight file, then puts its title and path into text offsets and,
// when an aircraft model is configured, its position, aircraft state and radios into the model and
// offsets. It also saves the current aircraft to a named .FLT file, signalling the module by
// raising a counter word. It then keeps running frames while the module's part of that save is
// under way. PrepareSavedFlights must run before PublishStartFlight, because it fills
// start_flight_ and start_flight_path_. SaveFlight arms save_, which ModuleSaveUnderWay and
// FinishModuleSave then consume.
constexpr uint32_t kFlightNameOffset = 0x0400;
constexpr uint32_t kSaveCounterOffset = 0x3BD2;
constexpr uint32_t kLoadedFlightOffset = 0x3F04;
// Text fields are 128 bytes: at most 127 characters and a terminating zero.
constexpr std::size_t kFsuipcTextSize = 128;

void PublishText(FsuipcServer& fsuipc, uint32_t offset, const std::string& text) {
    // The zeroed buffer and the 127-byte cap make the field always end in zero, so a 200-character
    // title is cut to 127. All 128 bytes are published, which also clears the tail of any longer
    // earlier text.
    char buf[kFsuipcTextSize] = {};
    std::memcpy(buf, text.data(), std::min(text.size(), kFsuipcTextSize - 1));
    fsuipc.Publish(offset, buf, sizeof buf);
}

uint16_t Word(const FsuipcServer& fsuipc, uint32_t offset) {
    uint16_t v = 0;
    fsuipc.Peek(offset, &v, sizeof v);
    return v;
}

void PublishWord(FsuipcServer& fsuipc, uint32_t offset, uint16_t v) {
    fsuipc.Publish(offset, &v, sizeof v);
}

// The simulator's radios as its offsets hold them.
SavedRadios RadiosOf(const FsuipcServer& fsuipc) {
    using namespace radio;
    SavedRadios r;
    r.com1_mhz = MhzOf(Word(fsuipc, kCom1));
    r.com2_mhz = MhzOf(Word(fsuipc, kCom2));
    r.nav1_mhz = MhzOf(Word(fsuipc, kNav1));
    r.nav2_mhz = MhzOf(Word(fsuipc, kNav2));
    r.adf1_khz = KhzOf(Word(fsuipc, kAdf1), Word(fsuipc, kAdf1Extension));
    r.adf2_khz = KhzOf(Word(fsuipc, kAdf2), Word(fsuipc, kAdf2Extension));
    r.transponder = BcdValue(Word(fsuipc, kTransponder));
    // The word is reinterpreted as signed, so a stored 0xFFFF reads back as -1.
    r.obs1 = static_cast<int16_t>(Word(fsuipc, kObs1));
    r.obs2 = static_cast<int16_t>(Word(fsuipc, kObs2));
    return r;
}

void PublishRadios(FsuipcServer& fsuipc, const SavedRadios& r) {
    using namespace radio;
    PublishWord(fsuipc, kCom1, MhzWord(r.com1_mhz));
    PublishWord(fsuipc, kCom2, MhzWord(r.com2_mhz));
    PublishWord(fsuipc, kNav1, MhzWord(r.nav1_mhz));
    PublishWord(fsuipc, kNav2, MhzWord(r.nav2_mhz));
    uint16_t main = 0, ext = 0;
    KhzWords(r.adf1_khz, &main, &ext);
    PublishWord(fsuipc, kAdf1, main);
    PublishWord(fsuipc, kAdf1Extension, ext);
    KhzWords(r.adf2_khz, &main, &ext);
    PublishWord(fsuipc, kAdf2, main);
    PublishWord(fsuipc, kAdf2Extension, ext);
    PublishWord(fsuipc, kTransponder, Bcd(static_cast<int>(r.transponder)));
    // Rounds to whole units; a negative value wraps into the unsigned word, which the signed cast
    // in RadiosOf turns back.
    PublishWord(fsuipc, kObs1, static_cast<uint16_t>(std::lround(r.obs1)));
    PublishWord(fsuipc, kObs2, static_cast<uint16_t>(std::lround(r.obs2)));
}

}  // namespace

bool Simulator::PrepareSavedFlights(std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    documents_dir_ = config_.documents_dir;
    // With no configured folder, it uses a sibling of the aircraft folder, e.g. /sim/Aircraft
    // gives /sim/Documents.
    if (documents_dir_.empty()) documents_dir_ = config_.aircraft_dir.parent_path() / "Documents";
    documents_dir_ = fs::absolute(documents_dir_, ec);
    platform::SetDocumentsFolder(documents_dir_.string());
    start_flight_path_.clear();
    // With no flight file, start_flight_path_ stays empty, so PublishStartFlight does nothing.
    if (config_.flight_file.empty()) return true;
    start_flight_path_ = fs::absolute(config_.flight_file, ec);
    if (!ReadSavedFlight(start_flight_path_, &start_flight_, error)) return false;
    const SavedFlight& f = start_flight_;
    // Only an airborne flight is checked against terrain; for a flight on the ground,
    // PublishStartFlight takes the saved altitude as the ground height.
    if (config_.aircraft_model && !f.on_ground) {
        const double ground = model_.GroundElevationAt(f.latitude, f.longitude);
        if (f.altitude_ft < ground) {
            *error = start_flight_path_.string() + ": [Position] Altitude " +
                     text::Short(f.altitude_ft) +
                     " ft of a flight in the air (OnGround=0) is below the ground there, " +
                     text::Short(ground) + " ft";
            return false;
        }
    }
    // The length is checked in the form published to 0x3F04, after FromHostPath, since that is
    // what must fit the 127 characters.
    if (platform::FromHostPath(start_flight_path_.string()).size() >= kFsuipcTextSize) {
        *error = "the path of the start-up flight is longer than the 127 characters of 0x3F04";
        return false;
    }
    return true;
}

void Simulator::PublishStartFlight() {
    if (start_flight_path_.empty()) return;
    const SavedFlight& f = start_flight_;
    if (config_.aircraft_model) {
        const double ground =
            f.on_ground ? f.altitude_ft : model_.GroundElevationAt(f.latitude, f.longitude);
        model_.PlaceOnGround(f.latitude, f.longitude, ground, f.heading);
        if (!f.on_ground) model_.PlaceAirborne(f.altitude_ft, f.speed_kt);
        // The aircraft the flight was saved with, where the file keeps it.
        if (f.motion) model_.RestoreMotion(*f.motion, f.speed_kt);
        // Each of the two engine slots is restored only where the file held data for it.
        for (int e = 0; e < 2; ++e) {
            if (f.engines[e]) model_.RestoreEngine(e, *f.engines[e]);
        }
        if (f.controls) model_.RestoreControls(*f.controls);
        if (f.radios) PublishRadios(fsuipc_, *f.radios);
    }
    PublishText(fsuipc_, kFlightNameOffset, f.title);
    PublishText(fsuipc_, kLoadedFlightOffset, platform::FromHostPath(start_flight_path_.string()));
    LogEvent("flight loaded: " + start_flight_path_.string());
}

bool Simulator::SaveFlight(const std::string& name, std::string* error) {
    // The name becomes both a file name and published text, hence the length cap and the ban on
    // path separators.
    if (name.empty() || name.size() >= kFsuipcTextSize ||
        name.find_first_of("\\/:") != std::string::npos) {
        *error = "a flight name must be 1 to 127 characters without \\, / or :";
        return false;
    }
    SavedFlight f;
    f.title = name;
    const AircraftState& s = model_.state();
    f.latitude = s.latitude;
    f.longitude = s.longitude;
    f.altitude_ft = s.altitude_ft;
    f.heading = s.heading_true;
    f.speed_kt = model_.IndicatedAirspeedKt();
    f.on_ground = s.on_ground;
    if (config_.aircraft_model) {
        f.motion = model_.SaveMotion();
        for (int e = 0; e < 2; ++e) f.engines[e] = model_.SaveEngine(e);
        f.controls = model_.SaveControls();
        f.radios = RadiosOf(fsuipc_);
    }
    // For example, the name Circuit writes documents_dir_/kSavedFlightsFolder/Circuit.FLT.
    const std::filesystem::path file = documents_dir_ / kSavedFlightsFolder / (name + ".FLT");
    if (!WriteSavedFlight(file, f, error)) return false;
    PublishText(fsuipc_, kFlightNameOffset, name);
    uint16_t counter = 0;
    fsuipc_.Peek(kSaveCounterOffset, &counter, sizeof counter);
    // As a 16-bit word, the counter wraps from 65535 to 0.
    ++counter;
    fsuipc_.Publish(kSaveCounterOffset, &counter, sizeof counter);
    LogEvent("flight saved: " + file.string());
    save_ = ModuleSave{};
    save_.under_way = config_.fsuipc;  // without FSUIPC the module never hears of it
    save_.file = file;
    save_.frame = frame();
    fsuipc_.WatchReads(kSaveCounterOffset);
    // Reads are counted from this baseline, so any later change means the module has read the
    // counter.
    save_.reads = fsuipc_.WatchedReads();
    return true;
}

bool Simulator::ModuleSaveUnderWay() {
    if (!save_.under_way) return false;
    // The first phase waits for the module to read the counter, but for no more than
    // kModuleSaveReadFrames frames after the save.
    if (!save_.counter_read) {
        if (fsuipc_.WatchedReads() != save_.reads) {
            save_.counter_read = true;
            save_.read_ticks = platform::TimerCallbacksRun();
            save_.read_ms = elapsed_ms_;
        } else if (frame() - save_.frame > kModuleSaveReadFrames) {
            save_.under_way = false;  // the module does not read it: no link
        }
        return save_.under_way;
    }
    // Once the counter has been read, the save ends after kModuleSaveTicks timer callbacks or
    // kModuleSaveTicksMs of elapsed time, whichever comes first.
    if (platform::TimerCallbacksRun() - save_.read_ticks >= kModuleSaveTicks ||
        elapsed_ms_ - save_.read_ms > kModuleSaveTicksMs) {
        save_.under_way = false;
    }
    return save_.under_way;
}

uint64_t Simulator::FinishModuleSave() {
    uint64_t frames = 0;
    // The loop stops as soon as the simulator is no longer started, even if the save is still
    // pending.
    while (started_ && ModuleSaveUnderWay()) {
        RunFrame();
        ++frames;
    }
    if (frames > 0) {
        LogEvent("the module's part of the save ran " + std::to_string(frames) + " frames on");
    }
    // The return value counts this call's frames, while save_finish_frames_ keeps the total over
    // all saves.
    save_finish_frames_ += frames;
    return frames;
}

}  // namespace zu::simhost
