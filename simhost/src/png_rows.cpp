// PNG files a band of rows at a time (see png_rows.h).
#include "png_rows.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "zu/platform/files.h"

namespace zu::simhost {

// ---------------------------------------------------------------------------
// Files

bool PngFile::Open(const std::filesystem::path& path, bool write) {
    // Close runs before write_ changes because it picks the libpng destroy call from write_, so an
    // earlier struct is freed by the matching function.
    Close();
    write_ = write;
    // A named pipe or a device at the path is refused, never waited on.
    const platform::OpenedFile opened =
        platform::OpenHostFile(path.string(), write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
    if (!opened) return false;
    // On success the FILE owns the descriptor; on failure the descriptor is still ours and must be
    // closed here.
    file = ::fdopen(opened.fd, write ? "wb" : "rb");
    if (file == nullptr) {
        ::close(opened.fd);
        return false;
    }
    png = write ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)
                : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png != nullptr) info = png_create_info_struct(png);
    // If either libpng struct could not be made, Close frees whatever was made and closes the
    // stream, so a false return leaves nothing open.
    if (info == nullptr) Close();
    return info != nullptr;
}

bool PngFile::Close() {
    if (png != nullptr && write_) png_destroy_write_struct(&png, &info);
    if (png != nullptr && !write_) png_destroy_read_struct(&png, &info, nullptr);
    png = nullptr;
    info = nullptr;
    // fclose flushes buffered output, so for a written file this is where a late write error shows
    // up; with no stream open this counts as success.
    const bool closed = file == nullptr || std::fclose(file) == 0;
    file = nullptr;
    return closed;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// libpng reports its errors by a long jump back into the call that met them;
// these calls hold nothing that needs destroying.
bool StartPng(png_structp png, png_infop info, FILE* file, int width, int height) {
    // On a libpng error control jumps back here with a nonzero value and false is returned; the
    // structs stay with the caller's PngFile for Close to destroy.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    // 8-bit RGB, not interlaced: each row is exactly width*3 bytes, the layout ToRgb and WriteRgb
    // produce.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 white{};
    white.gray = 0xFF;
    white.red = white.green = white.blue = 0xFF;
    png_set_bKGD(png, info, &white);
    // The lowest nonzero compression level and the single Sub filter favour speed over file size.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    return true;
}

bool WritePngRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_write_row(png, row);
    return true;
}

bool EndPng(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_write_end(png, info);
    return true;
}

}  // namespace

bool PngRowWriter::Open(const std::filesystem::path& file, int width, int height) {
    width_ = width;
    // failed_ keeps the first failure: Write and WriteRgb stop at once after it, and Close then
    // skips the trailer but still closes the file.
    failed_ = !png_.Open(file, true);
    if (failed_) return false;
    // One row of width*3 bytes, reused by Write for every row.
    row_.assign(static_cast<size_t>(width) * 3, 0);
    failed_ = !StartPng(png_.png, png_.info, png_.file, width, height);
    return !failed_;
}

namespace {

// Rows of an image surface's opaque pixels as R, G, B bytes.
void ToRgb(const unsigned char* data, int stride, int rows, int width, png_byte* out) {
    for (int y = 0; y < rows; ++y) {
        // The stride is in bytes and may exceed width*4, so each row's start comes from it, not
        // from the width.
        const auto* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x, out += 3) {
            // Bits 16-23, 8-15 and 0-7 of the native 32-bit pixel are red, green and blue, and the
            // top byte is dropped: 0xFF336699 gives 0x33, 0x66, 0x99.
            out[0] = static_cast<png_byte>(px[x] >> 16);
            out[1] = static_cast<png_byte>(px[x] >> 8);
            out[2] = static_cast<png_byte>(px[x]);
        }
    }
}

}  // namespace

bool PngRowWriter::Write(const unsigned char* data, int stride, int rows) {
    for (int y = 0; y < rows && !failed_; ++y) {
        // One row at a time through row_, so the memory used does not grow with the number of
        // rows.
        ToRgb(data + static_cast<size_t>(y) * stride, stride, 1, width_, row_.data());
        failed_ = !WritePngRow(png_.png, row_.data());
    }
    return !failed_;
}

bool PngRowWriter::WriteRgb(const png_byte* data, int rows) {
    for (int y = 0; y < rows && !failed_; ++y) {
        // libpng filters a copy of the row; it never writes to it.
        auto* row = const_cast<png_bytep>(data + static_cast<size_t>(y) * width_ * 3);
        failed_ = !WritePngRow(png_.png, row);
    }
    return !failed_;
}

bool PngRowWriter::Close() {
    // Closing without a successful Open counts as a failure.
    if (!png_.is_open()) failed_ = true;
    if (!failed_) failed_ = !EndPng(png_.png, png_.info);
    if (!png_.Close()) failed_ = true;
    return !failed_;
}

// ---------------------------------------------------------------------------
// Run-length coded rows

void PixelRuns::Clear() {
    codes_.clear();
    // shrink_to_fit after clear gives the capacity back; Compact keeps the contents and only trims
    // the spare room.
    codes_.shrink_to_fit();
    starts_.clear();
    starts_.shrink_to_fit();
    ends_.clear();
    ends_.shrink_to_fit();
}

void PixelRuns::Compact() {
    codes_.shrink_to_fit();
    starts_.shrink_to_fit();
    ends_.shrink_to_fit();
}

void PixelRuns::Append(const uint32_t* row, int width) {
    // A row's codes are a run (a count, then the one pixel repeated, for three or more equal
    // pixels) or a stretch (kStretch OR'd with a length, then that many literal pixels). Example:
    // A A A B C D D D codes as 3,A then kStretch|2,B,C then 3,D.
    const auto first = static_cast<uint32_t>(codes_.size());
    for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && row[x + run] == row[x]) ++run;
        if (run >= 3) {
            codes_.push_back(static_cast<uint32_t>(run));
            codes_.push_back(row[x]);
            x += run;
            continue;
        }
        // A stretch ends where a run of three begins.
        int end = x + run;
        // The stretch grows until three equal pixels start at end; a pair of equal pixels stays
        // inside the stretch.
        while (end < width &&
               !(end + 2 < width && row[end] == row[end + 1] && row[end] == row[end + 2])) {
            ++end;
        }
        codes_.push_back(kStretch | static_cast<uint32_t>(end - x));
        codes_.insert(codes_.end(), row + x, row + end);
        x = end;
    }
    const auto last = static_cast<uint32_t>(codes_.size());
    // A row coded as the one above it shares its codes.
    if (!starts_.empty() && last - first == ends_.back() - starts_.back() &&
        std::equal(codes_.begin() + first, codes_.end(), codes_.begin() + starts_.back())) {
        // The new codes are dropped and the row points at the earlier row's codes, so a block of
        // identical rows costs one code list.
        codes_.resize(first);
        starts_.push_back(starts_.back());
        ends_.push_back(ends_.back());
        return;
    }
    starts_.push_back(first);
    ends_.push_back(last);
}

void PixelRuns::Decode(int row, uint32_t* out) const {
    // row must be below the number of rows appended, and out must hold that row's full width of
    // pixels.
    const uint32_t* c = codes_.data() + starts_[static_cast<size_t>(row)];
    const uint32_t* end = codes_.data() + ends_[static_cast<size_t>(row)];
    while (c < end) {
        // The low bits hold the count in both kinds of code; the kStretch bit alone picks between
        // them.
        const uint32_t count = *c & ~kStretch;
        if ((*c & kStretch) != 0) {
            std::memcpy(out, c + 1, count * sizeof *out);
            c += 1 + count;
        } else {
            std::fill_n(out, count, c[1]);
            c += 2;
        }
        out += count;
    }
}

// ---------------------------------------------------------------------------
// Writing on a thread of its own

struct PngPipeline::File {
    // Made by Open and reached by the worker only through Chunk pointers; Run deletes it when it
    // handles the file's closing chunk.
    PngRowWriter writer;
    std::filesystem::path file;
    std::filesystem::path temp;
    int width = 0;
    bool failed = false;
};

PngPipeline::PngPipeline() = default;

PngPipeline::~PngPipeline() {
    std::string ignored;
    // Finish drains the queue first, ending any open file as incomplete, so the worker has nothing
    // left when stop_ is set.
    Finish(&ignored);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    // Run returns only once stop_ is set and the queue is empty.
    if (thread_.joinable()) thread_.join();
}

bool PngPipeline::Open(const std::filesystem::path& file, int width, int height,
                       std::string* error) {
    // Opening over an open file abandons it: its closing chunk is queued with complete false, so
    // its .part file is removed.
    if (open_ != nullptr) Close(false);
    // Blocks while a queued job still writes this path, so two jobs never share one .part file.
    BeginWriting(file);
    auto f = std::make_unique<File>();
    f->file = file;
    f->temp = file.string() + ".part";
    f->width = width;
    // The writer opens and writes its header on the caller's thread, so a failure to create the
    // file is reported here, not later.
    if (!f->writer.Open(f->temp, width, height)) {
        f->writer.Close();
        std::error_code ec;
        std::filesystem::remove(f->temp, ec);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // EndWriting must run under mutex_; the notify then wakes any BeginWriting waiting on
            // this path.
            EndWriting(file);
        }
        changed_.notify_all();
        *error = "cannot write " + file.string();
        return false;
    }
    // The worker thread starts on first use and lives until destruction.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    open_ = f.release();
    return true;
}

// Pixels are converted and copied here, so the caller may reuse its buffer as soon as Write
// returns.
void PngPipeline::Write(const unsigned char* data, int stride, int rows) {
    if (open_ == nullptr) return;
    const size_t row_bytes = static_cast<size_t>(open_->width) * 3;
    // Chunks of up to half a megabyte, so that the queue keeps moving.
    const int per_chunk = std::max(1, static_cast<int>((512u << 10) / row_bytes));
    for (int y = 0; y < rows; y += per_chunk) {
        Chunk c;
        c.file = open_;
        c.count = std::min(per_chunk, rows - y);
        c.rows.resize(row_bytes * static_cast<size_t>(c.count));
        ToRgb(data + static_cast<size_t>(y) * stride, stride, c.count, open_->width, c.rows.data());
        Push(std::move(c));
    }
}

// A chunk with no picture and a count of zero tells Run to close the file; once open_ is cleared,
// later Writes are ignored.
void PngPipeline::Close(bool complete) {
    if (open_ == nullptr) return;
    Chunk c;
    c.file = open_;
    c.complete = complete;
    open_ = nullptr;
    Push(std::move(c));
}

// The pipeline takes the surface: Run destroys it after writing, and the whole picture is one
// chunk counted as stride*height bytes.
void PngPipeline::WriteSurface(cairo_surface_t* picture, const std::filesystem::path& file) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    BeginWriting(file);
    Chunk c;
    c.picture = picture;
    c.whole = file;
    Push(std::move(c));
}

void PngPipeline::BeginWriting(const std::filesystem::path& file) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Run notifies changed_ after each EndWriting, which is what ends this wait.
    changed_.wait(
        lock, [&] { return std::find(writing_.begin(), writing_.end(), file) == writing_.end(); });
    writing_.push_back(file);
}

void PngPipeline::EndWriting(const std::filesystem::path& file) {
    // Callers hold mutex_ when calling this.
    const auto at = std::find(writing_.begin(), writing_.end(), file);
    if (at != writing_.end()) writing_.erase(at);
}

namespace {

size_t ChunkBytes(const std::vector<png_byte>& rows, cairo_surface_t* picture) {
    if (picture == nullptr) return rows.size();
    return static_cast<size_t>(cairo_image_surface_get_stride(picture)) *
           static_cast<size_t>(cairo_image_surface_get_height(picture));
}

}  // namespace

void PngPipeline::Push(Chunk chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    const size_t bytes = ChunkBytes(chunk.rows, chunk.picture);
    // The caller blocks until the worker has drained enough; an empty queue always takes the
    // chunk, so one larger than kQueueBytes cannot block for ever.
    changed_.wait(lock, [&] { return queued_bytes_ == 0 || queued_bytes_ + bytes <= kQueueBytes; });
    queued_bytes_ += bytes;
    queue_.push_back(std::move(chunk));
    lock.unlock();
    changed_.notify_all();
}

bool PngPipeline::Finish(std::string* error) {
    if (open_ != nullptr) Close(false);
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ matters because a chunk is still being written after it leaves the queue.
    changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
    lock.unlock();
    return !Failed(error);
}

bool PngPipeline::Failed(std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Run keeps only the first failure since the last report, and reporting clears it.
    if (failure_.empty()) return false;
    *error = std::move(failure_);
    failure_.clear();
    return true;
}

void PngPipeline::Run() {
    for (;;) {
        Chunk c;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // Reached only when stop_ is set, so every queued chunk is written before the thread
            // ends.
            if (queue_.empty()) return;
            c = std::move(queue_.front());
            queue_.pop_front();
            // busy_ is set under the same lock as the pop, so Finish never sees an empty queue and
            // an idle worker in between.
            busy_ = true;
        }
        File* f = c.file;
        std::string failure;
        std::filesystem::path ended;  // a file written to its end (or dropped)
        if (c.picture != nullptr) {
            const std::filesystem::path temp = c.whole.string() + ".part";
            const cairo_status_t status = cairo_surface_write_to_png(c.picture, temp.c_str());
            std::error_code ec;
            // The .part file replaces the final name only after Cairo wrote it all; on failure the
            // message is built before ec is reused by remove.
            if (status == CAIRO_STATUS_SUCCESS) std::filesystem::rename(temp, c.whole, ec);
            if (status != CAIRO_STATUS_SUCCESS || ec) {
                failure = "cannot write " + c.whole.string() + ": " +
                          (ec ? ec.message() : cairo_status_to_string(status));
                std::filesystem::remove(temp, ec);
            }
            ended = c.whole;
        } else if (c.count > 0) {
            // After a file's first failed write its later chunks are skipped, yet their bytes are
            // still taken off the queue count.
            if (!f->failed) f->failed = !f->writer.WriteRgb(c.rows.data(), c.count);
        } else {
            // The writer is always closed, so the stream is released; the rename needs the
            // caller's complete flag and no earlier failure.
            bool ok = f->writer.Close() && c.complete && !f->failed;
            std::error_code ec;
            if (ok) std::filesystem::rename(f->temp, f->file, ec);
            // (A file left incomplete is the caller's to report.)
            if ((!ok || ec) && c.complete) {
                failure = "cannot write " + f->file.string() + (ec ? ": " + ec.message() : "");
            }
            if (!ok || ec) std::filesystem::remove(f->temp, ec);
            ended = f->file;
            // Safe to free: Close cleared open_ before pushing this chunk, so no later chunk
            // refers to this File.
            delete f;
        }
        // Computed before the rows are freed and the picture destroyed, so it matches what Push
        // added.
        const size_t bytes = ChunkBytes(c.rows, c.picture);
        c.rows = {};
        if (c.picture != nullptr) cairo_surface_destroy(c.picture);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queued_bytes_ -= bytes;
            if (failure_.empty()) failure_ = std::move(failure);
            // The path is released only after its .part file was renamed or removed, so a waiting
            // job starts on a clean name.
            if (!ended.empty()) EndWriting(ended);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

// ---------------------------------------------------------------------------
// Reading

void PngStripReader::Release() {
    png_.Close();
    // The surface is destroyed before the memory it points into is unmapped.
    if (strip_ != nullptr) cairo_surface_destroy(strip_);
    strip_ = nullptr;
    if (memory_ != nullptr) ::munmap(memory_, bytes_);
    memory_ = nullptr;
}

namespace {

bool ReadPngHeader(png_structp png, png_infop info, FILE* file, int* width, int* height,
                   bool* alpha) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    // Only 8-bit, non-interlaced RGB or RGBA without a tRNS chunk is accepted, so every row is 3
    // or 4 bytes a pixel and needs no transforms.
    if (png_get_bit_depth(png, info) != 8 || png_get_interlace_type(png, info) != 0 ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0 ||
        (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA)) {
        return false;
    }
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    *alpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
    png_read_update_info(png, info);
    return true;
}

bool ReadPngRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_row(png, row, nullptr);
    return true;
}

// As Cairo premultiplies a colour by its alpha.
inline uint32_t Premultiplied(uint32_t alpha, uint32_t colour) {
    // A rounded division by 255: alpha 128 and colour 255 give t = 32768 and a result of 128; 255
    // and 255 give 255.
    const uint32_t t = alpha * colour + 0x80;
    return (t + (t >> 8)) >> 8;
}

}  // namespace

bool PngStripReader::Open(const std::filesystem::path& file) {
    Release();
    // failed_ stays set until the header is accepted, so ReadRow and Rows refuse a half-opened
    // file.
    failed_ = true;
    next_row_ = top_ = 0;
    if (!png_.Open(file, false)) return false;
    if (!ReadPngHeader(png_.png, png_.info, png_.file, &width_, &height_, &alpha_)) return false;
    // Sides are kept to 1..32767, the largest Cairo image surfaces accept.
    if (width_ <= 0 || height_ <= 0 || width_ > 32767 || height_ > 32767) return false;
    row_.assign(static_cast<size_t>(width_) * (alpha_ ? 4 : 3), 0);
    failed_ = false;
    return true;
}

bool PngStripReader::ReadRow(unsigned char* out) {
    // Rows come strictly in order; an error or a read past the last row sets failed_ until the
    // next Open.
    if (failed_ || next_row_ >= height_ || !ReadPngRow(png_.png, row_.data())) {
        failed_ = true;
        return false;
    }
    ++next_row_;
    // A null out reads the row and throws it away.
    if (out == nullptr) return true;
    auto* px = reinterpret_cast<uint32_t*>(out);
    const png_byte* in = row_.data();
    for (int x = 0; x < width_; ++x) {
        if (!alpha_) {
            px[x] = 0xFF000000u | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
            in += 3;
            continue;
        }
        const uint32_t a = in[3];
        // Fully transparent pixels become zero in every channel, as premultiplied colour requires.
        if (a == 0) {
            px[x] = 0;
        } else if (a == 0xFF) {
            px[x] = 0xFF000000u | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
        } else {
            px[x] = a << 24 | Premultiplied(a, in[0]) << 16 | Premultiplied(a, in[1]) << 8 |
                    Premultiplied(a, in[2]);
        }
        in += 4;
    }
    return true;
}

cairo_surface_t* PngStripReader::Rows(int first, int last) {
    if (!png_.is_open() || failed_) return nullptr;
    // Rows only move forward: rows above top_ were let go, so Rows(50, 120) with top_ at 100 gives
    // a strip starting at row 100.
    first = std::clamp(first, top_, height_);
    last = std::clamp(last, first, height_);
    if (strip_ == nullptr) {
        // The whole picture's address space, of which only the rows asked
        // for are ever in memory: drawn from, it is sampled at the very
        // coordinates the whole picture would be.
        const cairo_format_t format = alpha_ ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        stride_ = cairo_format_stride_for_width(format, width_);
        bytes_ = static_cast<size_t>(stride_) * static_cast<size_t>(height_);
        // Anonymous, unreserved pages cost nothing until touched and read as zero until written.
        void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) {
            failed_ = true;
            return nullptr;
        }
        memory_ = static_cast<unsigned char*>(memory);
        strip_ = cairo_image_surface_create_for_data(memory_, format, width_, height_, stride_);
    }
    // Cairo requires a flush before its pixels are touched directly and mark_dirty after.
    cairo_surface_flush(strip_);
    // Rows above `first` are done with: their pages go (zero when read).
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory_);
    // Rounded down to a page: with stride 4000, 4096-byte pages and first 3, 12000 rounds to 8192
    // and only the first two pages go, keeping row 3's page.
    const uintptr_t done = (start + static_cast<uintptr_t>(first) * stride_) & ~(page - 1);
    if (done > start) ::madvise(memory_, done - start, MADV_DONTNEED);
    top_ = first;
    // Rows before the first wanted are read and let go.
    while (next_row_ < first && ReadRow(nullptr)) {
    }
    while (next_row_ < last && ReadRow(memory_ + static_cast<size_t>(next_row_) * stride_)) {
    }
    // A failed row read yields null even when some rows were read.
    if (failed_) return nullptr;
    cairo_surface_mark_dirty(strip_);
    return strip_;
}

}  // namespace zu::simhost
