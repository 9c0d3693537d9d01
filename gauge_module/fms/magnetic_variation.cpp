// The magnetic variation model (see magnetic_variation.h).
//
// The evaluation follows the reference routine step by step in single
// precision, including where it widens to double (the library sine, cosine,
// square root and arc tangent, and constants written as doubles), so that
// its results match the routine's for the same coefficient file.
#include "fms/magnetic_variation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/fsuipc_client.h"
#include "zu/platform/files.h"

namespace zu {

MagVarChangeRecord MagVarAnnualChange = {0.0f, 0.0f, 0.0f, -999.0f};

namespace {

constexpr int kN = kMagModelMaxDegree + 1;  // 13 rows and columns
constexpr int kLineSize = 80;               // lines are read up to 79 characters

// The routine's state. c and cd hold g(n,m) at [m][n] and h(n,m) at
// [n][m-1] (and their secular variations); tc the time-adjusted set.
struct MagModel {
    int maxord = kMagModelMaxDegree;
    float c[kN][kN] = {};
    float cd[kN][kN] = {};
    float tc[kN][kN] = {};
    float dp[kN][kN] = {};
    float k[kN][kN] = {};
    float snorm[kN * kN] = {};  // also the Legendre functions p, [n + m * 13]
    float sp[kN] = {};
    float cp[kN] = {};
    float fn[kN] = {};
    float fm[kN] = {};
    float pp[kN] = {};
    float a = 0, b = 0, re = 0, a2 = 0, b2 = 0, c2 = 0, a4 = 0, b4 = 0, c4 = 0;
    float epoch = 0;
    float otime = -1000.0f, oalt = -1000.0f, olat = -1000.0f, olon = -1000.0f;
    bool whole = false;  // the last coefficient read gave the whole model
    // Kept between evaluations exactly like the routine's statics.
    float ct = 0, st = 0, r = 0, ca = 0, sa = 0;
};

MagModel Model;
std::mutex ModelLock;
platform::File CoefficientFile;

// Where entry 0 takes its lines from: the open file, or text in memory.
struct LineSource {
    platform::File* file = nullptr;
    std::string_view text;
    size_t pos = 0;

    // The next line as the runtime's line read gives it: up to 79
    // characters, the line break kept.
    bool Next(char* line) {
        if (file != nullptr) return file->ReadLine(line, kLineSize);
        if (pos >= text.size()) return false;
        size_t n = 0;
        while (n < kLineSize - 1 && pos < text.size()) {
            const char ch = text[pos++];
            line[n++] = ch;
            if (ch == '\n') break;
        }
        line[n] = '\0';
        return true;
    }
};

// A text with a NUL inside ends there, as the runtime's scans see it.
bool IsEndMarker(const char* line) {
    char head[5] = {};
    for (int i = 0; i < 4 && line[i] != '\0'; ++i) head[i] = line[i];
    return std::strcmp(head, "9999") == 0;
}

void InitialiseConstants(MagModel& m) {
    m.sp[0] = 0.0f;
    m.cp[0] = m.snorm[0] = m.pp[0] = 1.0f;
    m.dp[0][0] = 0.0f;
    m.a = 6378.137f;
    m.b = 6356.7523142f;
    m.re = 6371.2f;
    m.a2 = m.a * m.a;
    m.b2 = m.b * m.b;
    m.c2 = m.a2 - m.b2;
    m.a4 = m.a2 * m.a2;
    m.b4 = m.b2 * m.b2;
    m.c4 = m.a4 - m.b4;
}

// A coefficient read's damage. The model cannot give its true values when a
// line before "9999" does not read as its six numbers, when one of them is
// not finite (nan, inf, or beyond what a float holds, as 1e39; the line is
// then left out) or when a coefficient up to the model's degree never
// comes (a cut or empty file);
// a file whose only fault is a missing "9999" line still reads whole. A
// file's first damage is recorded as a load problem of the file (the read
// goes on as before); text in memory is not a file: nothing is recorded
// for it. Built in a fixed buffer: nothing is allocated.
class CoefficientDamage {
  public:
    explicit CoefficientDamage(const platform::File* file) : file_(file) {}
    void BadLine(int line_number) {
        whole_ = false;
        if (what_[0] != '\0') return;
        std::snprintf(what_, sizeof what_, "damaged: line %d does not read as six numbers",
                      line_number);
    }
    // `value`, the coefficient `name` of degree n order m, is not finite.
    void NotFinite(int line_number, int n, int m, const char* name, float value) {
        whole_ = false;
        if (what_[0] != '\0') return;
        std::snprintf(what_, sizeof what_,
                      "damaged: line %d (degree %d order %d): the %s coefficient %g is not finite",
                      line_number, n, m, name, static_cast<double>(value));
    }
    // Ends the read (`given[n][m]`: degree n, order m came); true when the
    // model is whole.
    bool Ended(bool header_seen, bool end_line_seen, const bool (&given)[kN][kN], int maxord) {
        if (!header_seen) {
            Damage("damaged: the file is empty");
        } else {
            for (int n = 1; n <= maxord && whole_; ++n)
                for (int mm = 0; mm <= n && whole_; ++mm)
                    if (!given[n][mm]) {
                        char what[64];
                        std::snprintf(what, sizeof what,
                                      "damaged: no coefficient of degree %d order %d", n, mm);
                        Damage(what);
                    }
        }
        if (what_[0] == '\0' && !end_line_seen)
            std::snprintf(what_, sizeof what_, "damaged: no \"9999\" line ends the coefficients");
        if (file_ != nullptr && what_[0] != '\0') file_->RecordProblem(what_);
        return whole_;
    }

  private:
    void Damage(const char* what) {
        whole_ = false;
        if (what_[0] == '\0') std::snprintf(what_, sizeof what_, "%s", what);
    }
    const platform::File* file_;
    char what_[128] = {};
    bool whole_ = true;
};

// The four numbers of a coefficient line (g, h and their yearly changes),
// each named as damage when it is not finite.
bool AllFinite(CoefficientDamage& damage, int line_number, int n, int m, const float (&v)[4]) {
    static constexpr const char* kNames[4] = {"g", "h", "dg", "dh"};
    for (int i = 0; i < 4; ++i) {
        if (std::isfinite(v[i])) continue;
        damage.NotFinite(line_number, n, m, kNames[i], v[i]);
        return false;
    }
    return true;
}

// Header, then one coefficient per line until "9999" or the end of the
// text. A line that does not hold six values, or whose degree or order
// lies outside 0..max or whose order exceeds its degree, or that holds a
// number that is not finite, is skipped. True
// when the model read is whole (see CoefficientDamage).
bool ReadCoefficients(MagModel& m, LineSource& src) {
    // Every read starts from a clean set, so a file that leaves entries out
    // does not keep (and normalise again) values of an earlier read.
    std::memset(m.c, 0, sizeof m.c);
    std::memset(m.cd, 0, sizeof m.cd);
    char line[kLineSize] = {};
    bool given[kN][kN] = {};
    m.epoch = 0.0f;
    CoefficientDamage damage(src.file);
    if (!src.Next(line)) return damage.Ended(false, false, given, m.maxord);
    char model_name[20] = {};
    float epoch = 0.0f;
    if (std::sscanf(line, "%f%19s", &epoch, model_name) >= 1 && std::isfinite(epoch))
        m.epoch = epoch;
    // The file's line a piece read begins in (a line longer than the read
    // comes in several pieces, as before).
    int line_number = 1;
    bool line_ended = std::strchr(line, '\n') != nullptr;
    bool ended = false;
    while (src.Next(line)) {
        if (line_ended) ++line_number;
        line_ended = std::strchr(line, '\n') != nullptr;
        if (IsEndMarker(line)) {
            ended = true;
            break;
        }
        int n = 0, mm = 0;
        float gnm = 0, hnm = 0, dgnm = 0, dhnm = 0;
        if (std::sscanf(line, "%d%d%f%f%f%f", &n, &mm, &gnm, &hnm, &dgnm, &dhnm) != 6) {
            damage.BadLine(line_number);
            continue;
        }
        if (n < 0 || n > m.maxord || mm < 0 || mm > n) continue;
        if (!AllFinite(damage, line_number, n, mm, {gnm, hnm, dgnm, dhnm})) continue;
        given[n][mm] = true;
        m.c[mm][n] = gnm;
        m.cd[mm][n] = dgnm;
        if (mm != 0) {
            m.c[n][mm - 1] = hnm;
            m.cd[n][mm - 1] = dhnm;
        }
    }
    return damage.Ended(true, ended, given, m.maxord);
}

// Schmidt normalisation factors applied to the coefficients, and the
// recursion constants k(m,n).
void NormaliseCoefficients(MagModel& m) {
    m.snorm[0] = 1.0f;
    m.fm[0] = 0.0f;
    for (int n = 1; n <= m.maxord; ++n) {
        m.snorm[n] = m.snorm[n - 1] * static_cast<float>(2 * n - 1) / static_cast<float>(n);
        int j = 2;
        for (int mm = 0; mm <= n; ++mm) {
            m.k[mm][n] = static_cast<float>(((n - 1) * (n - 1)) - (mm * mm)) /
                         static_cast<float>((2 * n - 1) * (2 * n - 3));
            if (mm > 0) {
                const float flnmj =
                    static_cast<float>((n - mm + 1) * j) / static_cast<float>(n + mm);
                m.snorm[n + mm * kN] = static_cast<float>(
                    static_cast<double>(m.snorm[n + (mm - 1) * kN]) * std::sqrt(double{flnmj}));
                j = 1;
                m.c[n][mm - 1] = m.snorm[n + mm * kN] * m.c[n][mm - 1];
                m.cd[n][mm - 1] = m.snorm[n + mm * kN] * m.cd[n][mm - 1];
            }
            m.c[mm][n] = m.snorm[n + mm * kN] * m.c[mm][n];
            m.cd[mm][n] = m.snorm[n + mm * kN] * m.cd[mm][n];
        }
        m.fn[n] = static_cast<float>(n + 1);
        m.fm[n] = static_cast<float>(n);
    }
    m.k[1][1] = 0.0f;
    m.otime = m.oalt = m.olat = m.olon = -1000.0f;
}

// True when the coefficients read whole.
bool Initialise(LineSource& src) {
    InitialiseConstants(Model);
    const bool whole = ReadCoefficients(Model, src);
    NormaliseCoefficients(Model);
    return whole;
}

float Sin(float x) {
    return static_cast<float>(std::sin(double{x}));
}
float Cos(float x) {
    return static_cast<float>(std::cos(double{x}));
}

// Geodetic latitude and altitude to the spherical radius and the rotation
// between the two frames.
void GeodeticToSpherical(MagModel& m, float alt, float srlat, float crlat) {
    const float srlat2 = srlat * srlat;
    const float crlat2 = crlat * crlat;
    const float q = static_cast<float>(std::sqrt(double{m.a2 - m.c2 * srlat2}));
    const float q1 = alt * q;
    const float q2 = ((q1 + m.a2) / (q1 + m.b2)) * ((q1 + m.a2) / (q1 + m.b2));
    m.ct = static_cast<float>(srlat / std::sqrt(double{q2 * crlat2 + srlat2}));
    m.st = static_cast<float>(std::sqrt(1.0 - double{m.ct * m.ct}));
    const float r2 =
        static_cast<float>(double{alt * alt} + 2.0 * q1 + double{(m.a4 - m.c4 * srlat2) / (q * q)});
    m.r = static_cast<float>(std::sqrt(double{r2}));
    const float d = static_cast<float>(std::sqrt(double{m.a2 * crlat2 + m.b2 * srlat2}));
    m.ca = (alt + d) / m.r;
    m.sa = m.c2 * crlat * srlat / (m.r * d);
}

struct FieldSums {
    float br = 0, bt = 0, bp = 0, bpp = 0;
};

// Legendre functions of degree n and order mm and their derivatives.
void LegendreStep(MagModel& m, int n, int mm) {
    float* p = m.snorm;
    if (n == mm) {
        p[n + mm * kN] = m.st * p[n - 1 + (mm - 1) * kN];
        m.dp[mm][n] = m.st * m.dp[mm - 1][n - 1] + m.ct * p[n - 1 + (mm - 1) * kN];
        return;
    }
    if (n == 1 && mm == 0) {
        p[n + mm * kN] = m.ct * p[n - 1 + mm * kN];
        m.dp[mm][n] = m.ct * m.dp[mm][n - 1] - m.st * p[n - 1 + mm * kN];
        return;
    }
    if (n > 1 && n != mm) {
        if (mm > n - 2) p[n - 2 + mm * kN] = 0.0f;
        if (mm > n - 2) m.dp[mm][n - 2] = 0.0f;
        p[n + mm * kN] = m.ct * p[n - 1 + mm * kN] - m.k[mm][n] * p[n - 2 + mm * kN];
        m.dp[mm][n] =
            m.ct * m.dp[mm][n - 1] - m.st * p[n - 1 + mm * kN] - m.k[mm][n] * m.dp[mm][n - 2];
    }
}

// The spherical-harmonic sums in the spherical frame.
FieldSums SumHarmonics(MagModel& m, bool new_position, bool new_time, float dt) {
    FieldSums s;
    const float aor = m.re / m.r;
    float ar = aor * aor;
    for (int n = 1; n <= m.maxord; ++n) {
        ar = ar * aor;
        for (int mm = 0; mm <= n; ++mm) {
            if (new_position) LegendreStep(m, n, mm);
            if (new_time) {
                m.tc[mm][n] = m.c[mm][n] + dt * m.cd[mm][n];
                if (mm != 0) m.tc[n][mm - 1] = m.c[n][mm - 1] + dt * m.cd[n][mm - 1];
            }
            const float par = ar * m.snorm[n + mm * kN];
            float temp1, temp2;
            if (mm == 0) {
                temp1 = m.tc[mm][n] * m.cp[mm];
                temp2 = m.tc[mm][n] * m.sp[mm];
            } else {
                temp1 = m.tc[mm][n] * m.cp[mm] + m.tc[n][mm - 1] * m.sp[mm];
                temp2 = m.tc[mm][n] * m.sp[mm] - m.tc[n][mm - 1] * m.cp[mm];
            }
            s.bt = s.bt - ar * temp1 * m.dp[mm][n];
            s.bp += m.fm[mm] * temp2 * par;
            s.br += m.fn[n] * temp1 * par;
            // At the geographic poles the east component comes from its own
            // recursion.
            if (m.st == 0.0f && mm == 1) {
                if (n == 1) {
                    m.pp[n] = m.pp[n - 1];
                } else {
                    m.pp[n] = m.ct * m.pp[n - 1] - m.k[mm][n] * m.pp[n - 2];
                }
                const float parp = ar * m.pp[n];
                s.bpp += m.fm[mm] * temp2 * parp;
            }
        }
    }
    if (m.st == 0.0f) {
        s.bp = s.bpp;
    } else {
        s.bp /= m.st;
    }
    return s;
}

float GridVariation(float dec, float glat, float glon) {
    float gv = -999.0f;
    if (std::fabs(glat) >= 55.0f) {
        if (glat > 0.0f && glon >= 0.0f) gv = dec - glon;
        if (glat > 0.0f && glon < 0.0f) gv = dec + std::fabs(glon);
        if (glat < 0.0f && glon >= 0.0f) gv = dec + glon;
        if (glat < 0.0f && glon < 0.0f) gv = dec - std::fabs(glon);
        if (gv > +180.0f) gv -= 360.0f;
        if (gv < -180.0f) gv += 360.0f;
    }
    return gv;
}

void Evaluate(MagModel& m, float alt, float glat, float glon, float time, float* dec, float* dip,
              float* ti, float* gv) {
    const float dt = time - m.epoch;
    const float pi = static_cast<float>(3.14159265359);
    const float dtr = static_cast<float>(double{pi} / 180.0);
    const float rlon = glon * dtr;
    const float rlat = glat * dtr;
    const float srlon = Sin(rlon);
    const float srlat = Sin(rlat);
    const float crlon = Cos(rlon);
    const float crlat = Cos(rlat);
    m.sp[1] = srlon;
    m.cp[1] = crlon;

    const bool new_position = alt != m.oalt || glat != m.olat;
    if (new_position) GeodeticToSpherical(m, alt, srlat, crlat);
    if (glon != m.olon) {
        for (int mm = 2; mm <= m.maxord; ++mm) {
            m.sp[mm] = m.sp[1] * m.cp[mm - 1] + m.cp[1] * m.sp[mm - 1];
            m.cp[mm] = m.cp[1] * m.cp[mm - 1] - m.sp[1] * m.sp[mm - 1];
        }
    }
    const FieldSums s = SumHarmonics(m, new_position, time != m.otime, dt);

    // From the spherical to the geodetic frame.
    const float bx = -s.bt * m.ca - s.br * m.sa;
    const float by = s.bp;
    const float bz = s.bt * m.sa - s.br * m.ca;
    const float bh = static_cast<float>(std::sqrt(double{(bx * bx) + (by * by)}));
    *ti = static_cast<float>(std::sqrt(double{(bh * bh) + (bz * bz)}));
    *dec = static_cast<float>(std::atan2(double{by}, double{bx}) / double{dtr});
    *dip = static_cast<float>(std::atan2(double{bz}, double{bh}) / double{dtr});
    *gv = GridVariation(*dec, glat, glon);
    m.otime = time;
    m.oalt = alt;
    m.olat = glat;
    m.olon = glon;
}

// One evaluation at the year and the next, the annual changes kept.
float EvaluateWithChange(float alt_km, float lat, float lon, float year) {
    int maxdeg = kMagModelMaxDegree;
    float dec = 0, dip = 0, ti = 0, gv = 0;
    MagneticVariation(1, &maxdeg, alt_km, lat, lon, year, &dec, &dip, &ti, &gv);
    float dec2 = 0, dip2 = 0, ti2 = 0, gv2 = 0;
    MagneticVariation(1, &maxdeg, alt_km, lat, lon, year + 1.0f, &dec2, &dip2, &ti2, &gv2);
    MagVarAnnualChange.declination_change = (dec2 - dec) * 60.0f;
    MagVarAnnualChange.inclination_change = (dip2 - dip) * 60.0f;
    MagVarAnnualChange.intensity_change = ti2 - ti;
    MagVarAnnualChange.grid_variation = gv;
    return dec;
}

// A declination is an angle within -180..180 degrees. Coefficients that read
// as numbers but are absurd (a finite 3e38) can still carry the evaluation
// out of range; the file is then named as damaged.
bool DeclinationSound(float dec) {
    if (std::isfinite(dec) && std::fabs(dec) <= 180.0f) return true;
    CoefficientFile.RecordProblem(std::isfinite(dec)
                                      ? "damaged: a declination lies outside -180..180 degrees"
                                      : "damaged: a declination is not finite");
    return false;
}

}  // namespace

void MagVarFileOpen() {
    std::string path(AircraftFolderPath);
    path += "\\FMS\\Fmsmgv.dat";
    MagVarFileOpenPath(path);
}

bool MagVarFileOpenPath(std::string_view windows_path) {
    std::lock_guard<std::mutex> hold(ModelLock);
    return CoefficientFile.Open(windows_path, "r");
}

void MagVarFileClose() {
    std::lock_guard<std::mutex> hold(ModelLock);
    CoefficientFile.Close();
}

bool MagVarFileIsOpen() {
    std::lock_guard<std::mutex> hold(ModelLock);
    return CoefficientFile.IsOpen();
}

bool MagneticVariation(int entry, int* max_degree, float altitude, float latitude, float longitude,
                       float year, float* declination, float* inclination, float* total_intensity,
                       float* grid_variation) {
    if (entry == 0) {
        if (!CoefficientFile.IsOpen()) return false;
        int maxord = *max_degree;
        if (maxord < 1 || maxord > kMagModelMaxDegree) maxord = kMagModelMaxDegree;
        Model.maxord = maxord;
        CoefficientFile.Rewind();
        LineSource src;
        src.file = &CoefficientFile;
        Model.whole = Initialise(src);
        return true;
    }
    Evaluate(Model, altitude, latitude, longitude, year, declination, inclination, total_intensity,
             grid_variation);
    return true;
}

void MagVarLoadFromText(std::string_view text) {
    std::lock_guard<std::mutex> hold(ModelLock);
    Model.maxord = kMagModelMaxDegree;
    LineSource src;
    src.text = text;
    Model.whole = Initialise(src);
}

double MagneticVariationAt(double latitude, double longitude, double altitude, double year,
                           MagModelRead* read) {
    std::lock_guard<std::mutex> hold(ModelLock);
    // 1. Read the coefficients again from the start of the file.
    int maxdeg = kMagModelMaxDegree;
    const bool opened =
        MagneticVariation(0, &maxdeg, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!opened) {
        if (read != nullptr) *read = MagModelRead::kNoFile;
        return 0.0;
    }
    // 2.-4. Evaluate at the year and one year later; the declination of the
    // first evaluation is the result.
    const float dec =
        EvaluateWithChange(static_cast<float>(altitude * 0.001), static_cast<float>(latitude),
                           static_cast<float>(longitude), static_cast<float>(year));
    const bool whole = Model.whole && DeclinationSound(dec);
    if (read != nullptr) *read = whole ? MagModelRead::kWhole : MagModelRead::kDamaged;
    return static_cast<double>(dec);
}

}  // namespace zu
