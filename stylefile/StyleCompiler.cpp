#include "stylefile/StyleCompiler.h"

#include "effects/EffectTable.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/OutputFile.h"
#include "platform/Resources.h"
#include "platform/Storage.h"
#include "platform/TempFile.h"
#include "res/ResourceIds.h"
#include "stylefile/InfoRecord.h"
#include "stylefile/StreamWriters.h"
#include "stylefile/ZlibEngine.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace stylefile {

namespace {

constexpr int kCompressionLevel = 6;

// A style whose component and picture files add up to this much is deflated
// with the compound file's header sector stored apart (see CompoundFeed),
// and, when nothing shows the compression's progress and the output is a
// file, while the compound file is being written. Below it the header is
// deflated with the rest: a stored header costs about 450 bytes, which only
// a large style earns back in time.
constexpr std::uint64_t kLargeStyle = 8ull << 20;
// The compound file's first sector, its header.
constexpr std::size_t kCompoundHeaderSize = 512;

// The compound file served to the compression while the storage writes it.
// The storage writes a provisional header sector, then appends the streams'
// sectors in order and goes back to none of them; on closing it appends the
// small streams, the directory and the allocation tables and completes the
// header. So what the file holds before the close may be read as it grows,
// the rest once the file is complete, and the header again then
// (RereadHead); the deflate stores the header apart, so the output is the
// same as from the finished file.
class CompoundFeed : public ByteSource {
public:
    explicit CompoundFeed(int descriptor) : m_descriptor(descriptor) {}

    long long Read(void* buffer, std::size_t size) override {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_state == State::Failed)
                return -1;
            // While the storage writes, a read holds the lock, so that the
            // close cannot begin under it.
            if (m_state != State::Closing) {
                const long long got = platform::ReadAt(m_descriptor, m_at, buffer, size);
                if (got != 0 || m_state == State::Complete) {
                    if (got > 0)
                        m_at += std::uint64_t(got);
                    return got;
                }
            }
            const std::uint64_t seen = m_changes;
            m_changed.wait(lock, [&] { return m_changes != seen; });
        }
    }

    bool RereadHead(void* buffer, std::size_t size) override {
        return platform::ReadAt(m_descriptor, 0, buffer, size) == static_cast<long long>(size);
    }

    // More of the file has been written.
    void Grew() { Change(State::Writing); }
    // The storage is about to complete the file: nothing more is read until
    // it has.
    void Closing() { Change(State::Closing); }
    void Complete() { Change(State::Complete); }
    // The file will not be completed: reads fail from now on.
    void Fail() { Change(State::Failed); }

private:
    enum class State { Writing, Closing, Complete, Failed };

    void Change(State state) {
        {
            std::lock_guard lock(m_mutex);
            if (m_state != State::Failed)
                m_state = state;
            ++m_changes;
        }
        m_changed.notify_all();
    }

    const int m_descriptor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Writing;
    std::uint64_t m_changes = 0;
    std::uint64_t m_at = 0; // the next byte to read
};

// One run of CompileStyle: where it writes and how it has ended so far.
struct CompileRun {
    platform::TempFile temp; // the compound file, held open; it has no name to show
    std::string tempLabel;   // how messages name it
    CompileResult result;
    const CompileOptions* options = nullptr;
    std::string element;          // being written
    std::uint64_t copied = 0;     // bytes of component and picture files so far
    std::uint64_t toCopy = 0;     // their sum, as far as it could be known
    CopyObserver observer;        // counts the blocks WriteFileStream copies
    CompoundFeed* feed = nullptr; // told of the compound file's growth, when it is read meanwhile
};

bool failRun(CompileRun& run, CompileOutcome outcome, std::string path, std::string reason) {
    run.result.outcome = outcome;
    run.result.failedPath = std::move(path);
    run.result.reason = std::move(reason);
    return false;
}

// A writer's failure: the file it could not read, else the compound file.
// `owner` ("effect ROOM") goes in front when the element belongs to one.
bool failWrite(CompileRun& run, const StreamError& error, const std::string& owner = {}) {
    const std::string prefix = owner.empty() ? std::string() : owner + ": ";
    if (!error.fileFailed)
        return failRun(run, CompileOutcome::WriteFailed, prefix + run.tempLabel, error.reason);
    if (error.path.empty())
        return failRun(run, CompileOutcome::WriteFailed, owner.empty() ? "\"\"" : owner,
                       "the picture's file name is empty");
    return failRun(run, CompileOutcome::WriteFailed, prefix + error.path, error.reason);
}

// The caller's writing callback asked to stop while `run.element` was
// being written.
bool cancelRun(CompileRun& run) {
    run.result.element = run.element;
    return failRun(run, CompileOutcome::WriteFailed, run.tempLabel, kCancelledReason);
}

// Tells the caller's writing callback where the run stands; false (and the
// run failed as cancelled) when it asks to stop.
bool report(CompileRun& run) {
    if (!run.options->writing || run.options->writing(run.element, run.copied, run.toCopy))
        return true;
    return cancelRun(run);
}

// Starts element `element`: reported before anything of it is written.
bool begin(CompileRun& run, std::string element) {
    run.element = std::move(element);
    return report(run);
}

std::uint64_t sizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : std::uint64_t(size);
}

// The built-in picture of effect `index`: its bytes (null when missing).
const void* builtInPicture(int index, std::size_t& size) {
    platform::HRSRC resource =
        platform::FindResource(res::RT_PFF, effects::EffectTable.pffResourceId[index]);
    size = platform::SizeofResource(resource);
    return platform::LockResource(platform::LoadResource(resource));
}

// The bytes the run will copy: the component files and the effects' pictures.
std::uint64_t bytesToCopy(const StyleFields& fields) {
    std::uint64_t total = 0;
    for (const StyleComponent& row : kStyleComponents)
        if (row.IsPath() && !(fields.*row.member).empty())
            total += sizeOf(fields.*row.member);
    for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
        const char* fileName = effects::EffectTable.fileName[index];
        std::size_t size = 0;
        if (fileName != nullptr && effects::EffectIsStandardName(fileName))
            builtInPicture(index, size);
        else if (fileName != nullptr)
            size = std::size_t(sizeOf(fileName));
        total += size;
    }
    return total;
}

std::string effectLabel(int index) {
    return std::string("effect ") + effects::EffectTable.name[index];
}

bool writeText(CompileRun& run, platform::Storage& root, const StyleComponent& row,
               const std::string& text) {
    bool lossy = false;
    const std::string bytes = platform::Utf8ToWindows1252(text, &lossy);
    if (lossy)
        run.result.lossyTexts.emplace_back(row.label);
    StreamError error;
    if (WriteTextStream(root, bytes.c_str(), row.streamName, &error))
        return true;
    run.result.element = row.label;
    return failWrite(run, error);
}

// The texts and the component streams whose paths are not empty.
bool writeComponents(CompileRun& run, platform::Storage& root, const StyleFields& fields) {
    for (const StyleComponent& row : kStyleComponents) {
        const std::string& value = fields.*row.member;
        if ((!row.IsPath() || !value.empty()) && !begin(run, row.label))
            return false;
        if (!row.IsPath()) {
            if (!writeText(run, root, row, value))
                return false;
            continue;
        }
        StreamError error;
        if (!value.empty() &&
            !WriteFileStream(value.c_str(), root, row.streamName, &error, &run.observer)) {
            run.result.element = row.label;
            return error.reason == kCancelledReason ? cancelRun(run) : failWrite(run, error);
        }
    }
    return true;
}

// The effect's "Bitmap": the built-in picture or a copy of its file.
bool writeEffectBitmap(CompileRun& run, platform::Storage& storage, int index) {
    const char* fileName = effects::EffectTable.fileName[index];
    if (fileName == nullptr)
        return true;
    StreamError error;
    if (!effects::EffectIsStandardName(fileName)) {
        if (WriteFileStream(fileName, storage, u"Bitmap", &error, &run.observer))
            return true;
        return error.reason == kCancelledReason ? cancelRun(run)
                                                : failWrite(run, error, effectLabel(index));
    }
    const platform::DWORD id = effects::EffectTable.pffResourceId[index];
    std::size_t size = 0;
    const void* bytes = builtInPicture(index, size);
    if (bytes == nullptr)
        return failRun(run, CompileOutcome::WriteFailed, effectLabel(index),
                       "the built-in picture (PFF resource " + std::to_string(id) + ") is missing");
    if (!WriteMemoryStream(storage, bytes, size, u"Bitmap", &error))
        return failWrite(run, error, effectLabel(index));
    run.copied += size;
    return true;
}

bool writeEffectInfo(CompileRun& run, platform::Storage& storage, int index) {
    const std::string info = FormatInfoRecord(InfoRecordOfRow(index));
    StreamError error;
    return WriteTextStream(storage, info.c_str(), u"Info", &error) ||
           failWrite(run, error, effectLabel(index));
}

bool writeEffects(CompileRun& run, platform::Storage& root) {
    for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
        const std::string name = effects::EffectTable.name[index];
        run.result.element = name;
        if (!begin(run, name + "/Bitmap"))
            return false;
        platform::Storage storage = root.CreateStorage(AnsiToWide(name.c_str()));
        if (!storage.IsOpen())
            return failRun(run, CompileOutcome::SubStorageFailed,
                           effectLabel(index) + ": " + run.tempLabel, storage.Error());
        run.result.element = name + "/Bitmap";
        if (!writeEffectBitmap(run, storage, index) || !report(run))
            return false;
        run.result.element = name + "/Info";
        if (!writeEffectInfo(run, storage, index))
            return false;
        run.result.element = name;
        if (!storage.Release())
            return failRun(run, CompileOutcome::WriteFailed,
                           effectLabel(index) + ": " + run.tempLabel, storage.Error());
        run.result.element.clear();
    }
    return true;
}

// Writes the whole compound file into run.temp.
bool writeCompoundFile(CompileRun& run, const StyleFields& fields) {
    platform::Storage root = platform::Storage::CreateDocfile(run.temp.Descriptor(), run.tempLabel);
    if (!root.IsOpen())
        return failRun(run, CompileOutcome::StorageFileFailed, run.tempLabel, root.Error());
    if (!writeComponents(run, root, fields) || !writeEffects(run, root))
        return false; // the root is released on the way out, its result moot
    if (run.feed != nullptr)
        run.feed->Closing();
    if (!root.Release())
        return failRun(run, CompileOutcome::WriteFailed, run.tempLabel, root.Error());
    if (run.feed != nullptr)
        run.feed->Complete();
    return true;
}

// The output opened for the run; false with the run failed when it cannot be.
bool openOutput(CompileRun& run, platform::OutputFile& output, const std::string& outputPath) {
    const bool opened =
        outputPath == kStandardOutput ? output.OpenStandardOutput() : output.Open(outputPath);
    return opened || failRun(run, CompileOutcome::ZipFailed, output.ErrorPath(), output.Error());
}

void setUpEngine(ZlibEngine& engine, const CompileOptions& options, bool large) {
    engine.SetJobs(options.jobs);
    engine.SetStoredHead(large ? kCompoundHeaderSize : 0);
    if (options.progress) {
        engine.SetProgress([&engine, &options](std::uint64_t done, std::uint64_t total) {
            if (!options.progress(done, total))
                engine.RequestAbort();
        });
    }
}

// Ends the run after the engine returned `compressed`, with `error` the
// errno value it left: the output put in place, or dropped on a failure.
bool finishOutput(CompileRun& run, platform::OutputFile& output, const std::string& outputPath,
                  const ZlibEngine& engine, int compressed, int error) {
    if (compressed != 1) {
        const std::string reason = engine.m_abortRequested ? kCancelledReason
                                   : error != 0            ? std::strerror(error)
                                                           : "the compression failed";
        output.Discard();
        return failRun(run, CompileOutcome::ZipFailed, outputPath, reason);
    }
    if (!output.Commit())
        return failRun(run, CompileOutcome::ZipFailed, output.ErrorPath(), output.Error());
    return true;
}

// Deflates the written compound file into the output, which takes its place
// only once it is complete.
bool compressInto(CompileRun& run, platform::OutputFile& output, const std::string& outputPath,
                  const CompileOptions& options, bool large) {
    errno = 0;
    ZlibEngine engine;
    setUpEngine(engine, options, large);
    const int compressed =
        engine.CompressDescriptors(run.temp.Descriptor(), output.Descriptor(), kCompressionLevel);
    return finishOutput(run, output, outputPath, engine, compressed, errno);
}

// The compression on a thread of its own, reading the compound file as it
// grows; stopped and joined however the run leaves.
class BackgroundCompression {
public:
    BackgroundCompression(const CompileOptions& options, CompoundFeed& feed, int output)
        : m_feed(feed) {
        setUpEngine(m_engine, options, true);
        m_thread = std::thread([this, output] {
            errno = 0;
            m_compressed = m_engine.CompressSource(m_feed, output, kCompressionLevel);
            m_errno = errno;
        });
    }
    ~BackgroundCompression() { Stop(); }

    // Ends the compression early (the compound file failed).
    void Stop() {
        if (!m_thread.joinable())
            return;
        m_engine.RequestAbort();
        m_feed.Fail();
        m_thread.join();
    }

    // Waits for the end of the complete file's compression.
    void Join() { m_thread.join(); }

    const ZlibEngine& Engine() const { return m_engine; }
    int Compressed() const { return m_compressed; }
    int Errno() const { return m_errno; }

private:
    CompoundFeed& m_feed;
    ZlibEngine m_engine;
    int m_compressed = 0;
    int m_errno = 0;
    std::thread m_thread;
};

// Writes the compound file, then deflates it into the output.
bool compileInTurn(CompileRun& run, const StyleFields& fields, const std::string& outputPath,
                   const CompileOptions& options, bool large, CompileOutcome& phase) {
    if (!writeCompoundFile(run, fields))
        return false;
    phase = CompileOutcome::ZipFailed;
    platform::OutputFile output;
    return openOutput(run, output, outputPath) &&
           compressInto(run, output, outputPath, options, large);
}

// Writes the compound file while its compression runs beside, when the
// output is a file that is replaced (a device or FIFO is not opened before
// the compound file is complete). False when it was not tried: nothing has
// happened then.
bool compileWhileWriting(CompileRun& run, const StyleFields& fields, const std::string& outputPath,
                         const CompileOptions& options, CompileOutcome& phase) {
    std::error_code error;
    const auto type = std::filesystem::status(outputPath, error).type();
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found)
        return false;
    platform::OutputFile output;
    if (!output.Open(outputPath))
        return false;                         // the run in turn tells why
    CompoundFeed feed(run.temp.Descriptor()); // outlives the compression that reads it
    std::unique_ptr<BackgroundCompression> compression;
    if (output.GetKind() == platform::OutputFile::Kind::Replace) {
        try {
            compression =
                std::make_unique<BackgroundCompression>(options, feed, output.Descriptor());
        } catch (const std::system_error&) {
            // No thread to spare: the compression follows the writing.
        }
    }
    if (!compression) {
        // Also when something else took the path's place since it was
        // looked at: what is open is written, and never opened twice.
        if (writeCompoundFile(run, fields)) {
            phase = CompileOutcome::ZipFailed;
            compressInto(run, output, outputPath, options, true);
        }
        return true;
    }
    run.feed = &feed;
    const bool written = writeCompoundFile(run, fields);
    run.feed = nullptr;
    if (!written) {
        compression->Stop();
        return true;
    }
    phase = CompileOutcome::ZipFailed;
    compression->Join();
    finishOutput(run, output, outputPath, compression->Engine(), compression->Compressed(),
                 compression->Errno());
    return true;
}

} // namespace

bool CompileResult::Cancelled() const {
    return outcome != CompileOutcome::Success && reason == kCancelledReason;
}

const char* OutcomeMessage(CompileOutcome outcome) {
    switch (outcome) {
    case CompileOutcome::Success:
        return "";
    case CompileOutcome::StorageFileFailed:
        return "Couldn't create the storage file\n";
    case CompileOutcome::WriteFailed:
        return "Couldn't create Style file";
    case CompileOutcome::SubStorageFailed:
        return "Couldn't create a storage\n";
    case CompileOutcome::ZipFailed:
        return "Couldn't zip Style file";
    }
    return "";
}

CompileResult CompileStyle(const StyleFields& fields, const std::string& outputPath,
                           const CompileOptions& options) {
    CompileRun run;
    run.options = &options;
    run.toCopy = bytesToCopy(fields);
    run.observer = [&run](std::size_t bytes) {
        run.copied += bytes;
        if (run.feed != nullptr)
            run.feed->Grew();
        return !run.options->writing || run.options->writing(run.element, run.copied, run.toCopy);
    };
    const bool large = run.toCopy >= kLargeStyle;
    const std::string folder = platform::TempPath();
    if (!run.temp.Create(folder, "TY")) {
        failRun(run, CompileOutcome::StorageFileFailed, folder, run.temp.Error());
        return run.result;
    }
    run.tempLabel = "the temporary compound file in " + folder;
    CompileOutcome phase = CompileOutcome::WriteFailed;
    try {
        // Compressing what is written meanwhile is for large styles going to
        // a file; the dialog's progress display wants the compression on its
        // own thread, so it has the compound file written first.
        const bool meanwhile = large && !options.progress && outputPath != kStandardOutput;
        if (!(meanwhile && compileWhileWriting(run, fields, outputPath, options, phase)))
            compileInTurn(run, fields, outputPath, options, large, phase);
    } catch (const std::bad_alloc&) {
        // Whatever was open is released on the way out; the output file, if
        // one was begun, was dropped and the old one stands.
        failRun(run, phase, phase == CompileOutcome::ZipFailed ? outputPath : run.tempLabel,
                "out of memory");
    }
    run.temp.Close();
    return run.result;
}

} // namespace stylefile
