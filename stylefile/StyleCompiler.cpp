#include "stylefile/StyleCompiler.h"

#include "cfb/Storage.h"
#include "effects/EffectTable.h"
#include "platform/CodePage.h"
#include "platform/OutputFile.h"
#include "platform/Resources.h"
#include "res/ResourceIds.h"
#include "stylefile/CompileConversion.h"
#include "stylefile/ComponentFile.h"
#include "stylefile/InfoRecord.h"
#include "stylefile/StreamWriters.h"
#include "stylefile/ZlibEngine.h"
#include "stylefile/core/FileRules.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace stylefile {

namespace {

constexpr int kCompressionLevel = 6;

// A style whose component and picture files add up to this much is deflated
// with the compound file's header sector in a stored block of its own, as
// this program has always written large styles (the header was once
// completed last); the inflated bytes are the same either way.
constexpr std::uint64_t kLargeStyle = 8ull << 20;
// The compound file's first sector, its header.
constexpr std::size_t kCompoundHeaderSize = 512;

// How messages name the compound file: it exists only as a plan.
constexpr char kCompoundLabel[] = "the compound file";

// One run of CompileStyle: how it has ended so far.
struct CompileRun {
    CompileResult result;
    const CompileOptions* options = nullptr;
    const effects::EffectRows* rows = nullptr;
    // The pictures converted before the plan, by element ("Bitmap",
    // "NETGET"); each is handed to the plan as a component already open.
    std::map<std::string, ConvertedFile> converted;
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
        return failRun(run, CompileOutcome::WriteFailed, prefix + kCompoundLabel, error.reason);
    if (error.path.empty())
        return failRun(run, CompileOutcome::WriteFailed, owner.empty() ? "\"\"" : owner,
                       "the picture's file name is empty");
    return failRun(run, CompileOutcome::WriteFailed, prefix + error.path, error.reason);
}

// The built-in picture of effect `index`: its bytes (null when missing).
const void* builtInPicture(int index, std::size_t& size) {
    platform::HRSRC resource =
        platform::FindResource(res::RT_PFF, effects::EffectTable.pffResourceId[index]);
    size = platform::SizeofResource(resource);
    return platform::LockResource(platform::LoadResource(resource));
}

std::string effectLabel(int index) {
    return std::string("effect ") + effects::EffectTable.name[index];
}

// Converts `path` for `role` when it is a picture to convert, keeping the
// result under `element`; false with the run failed when it cannot be.
bool convertInput(CompileRun& run, const std::string& element, const std::string& path,
                  const ConvertRole& role, const std::string& owner = {}) {
    const auto given = run.options->conversions.find(element);
    const ConvertOptions options =
        given != run.options->conversions.end() ? given->second : ConvertOptions{};
    std::optional<ConvertedFile> converted;
    std::string error;
    if (!ConvertForCompile(path, role, options, converted, error)) {
        run.result.element = element;
        return failRun(run, CompileOutcome::WriteFailed,
                       (owner.empty() ? std::string() : owner + ": ") + path, error);
    }
    if (converted) {
        run.result.converted.push_back(element + ": " + converted->summary);
        run.converted.emplace(element, std::move(*converted));
    }
    return true;
}

// Converts every component and effect picture that is a PNG, GIF or JPEG.
bool convertInputs(CompileRun& run, const StyleFields& fields) {
    for (const StyleComponent& row : kStyleComponents) {
        const std::optional<ConvertRole> role = RoleOfComponent(row);
        const std::string& path = fields.*row.member;
        if (role && !path.empty() && !convertInput(run, row.label, path, *role))
            return false;
    }
    for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
        const effects::EffectRow& row = (*run.rows)[std::size_t(index)];
        if (!row.pictureLeftOut && !row.fileName.empty() &&
            !effects::EffectIsStandardName(row.fileName.c_str()) &&
            !convertInput(run, effects::EffectTable.name[index], row.fileName, ConvertRole{},
                          effectLabel(index)))
            return false;
    }
    run.result.element.clear();
    return true;
}

// The stream `name` of `storage` from the file at `path`: its converted
// picture when `element` has one, else the file as it stands.
int writeFileOrConverted(CompileRun& run, const std::string& element, const char* path,
                         cfb::Storage& storage, const char16_t* name, StreamError* error) {
    const auto converted = run.converted.find(element);
    if (converted == run.converted.end())
        return WriteFileStream(path, storage, name, error);
    // The temporary file lives as long as the plan reads it.
    auto file = std::make_shared<platform::TempFile>(std::move(converted->second.file));
    const std::uint64_t size = converted->second.size;
    run.converted.erase(converted);
    const int descriptor = file->Descriptor();
    std::string reason;
    std::shared_ptr<ComponentFile> component =
        OpenedComponent(descriptor, size, path, std::move(file), reason);
    if (!component) {
        if (error != nullptr)
            *error = {true, path, reason};
        return 0;
    }
    return WriteComponentStream(std::move(component), storage, name, error);
}

bool writeText(CompileRun& run, cfb::Storage& root, const StyleComponent& row,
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
bool writeComponents(CompileRun& run, cfb::Storage& root, const StyleFields& fields) {
    for (const StyleComponent& row : kStyleComponents) {
        const std::string& value = fields.*row.member;
        if (!row.IsPath()) {
            if (!writeText(run, root, row, value))
                return false;
            continue;
        }
        StreamError error;
        if (!value.empty() &&
            !writeFileOrConverted(run, row.label, value.c_str(), root, row.streamName, &error)) {
            run.result.element = row.label;
            return failWrite(run, error);
        }
    }
    return true;
}

// The effect's "Bitmap": the built-in picture or its file.
bool writeEffectBitmap(CompileRun& run, cfb::Storage& storage, int index) {
    const effects::EffectRow& row = (*run.rows)[std::size_t(index)];
    if (row.pictureLeftOut)
        return true;
    const char* fileName = row.fileName.c_str();
    StreamError error;
    if (!effects::EffectIsStandardName(fileName)) {
        return writeFileOrConverted(run, effects::EffectTable.name[index], fileName, storage,
                                    u"Bitmap", &error) ||
               failWrite(run, error, effectLabel(index));
    }
    const platform::DWORD id = effects::EffectTable.pffResourceId[index];
    std::size_t size = 0;
    const void* bytes = builtInPicture(index, size);
    if (bytes == nullptr)
        return failRun(run, CompileOutcome::WriteFailed, effectLabel(index),
                       "the built-in picture (PFF resource " + std::to_string(id) + ") is missing");
    return WriteMemoryStream(storage, bytes, size, u"Bitmap", &error) ||
           failWrite(run, error, effectLabel(index));
}

bool writeEffectInfo(CompileRun& run, cfb::Storage& storage, int index) {
    const std::string info = FormatInfoRecord((*run.rows)[std::size_t(index)]);
    StreamError error;
    return WriteTextStream(storage, info.c_str(), u"Info", &error) ||
           failWrite(run, error, effectLabel(index));
}

bool writeEffects(CompileRun& run, cfb::Storage& root) {
    for (int index = 0; index < effects::EFFECT_COUNT; ++index) {
        const std::string name = effects::EffectTable.name[index];
        run.result.element = name;
        cfb::Storage storage = root.CreateStorage(AnsiToWide(name.c_str()));
        if (!storage.IsOpen())
            return failRun(run, CompileOutcome::SubStorageFailed,
                           effectLabel(index) + ": " + kCompoundLabel, storage.Error());
        run.result.element = name + "/Bitmap";
        if (!writeEffectBitmap(run, storage, index))
            return false;
        run.result.element = name + "/Info";
        if (!writeEffectInfo(run, storage, index))
            return false;
        run.result.element = name;
        if (!storage.Release())
            return failRun(run, CompileOutcome::SubStorageFailed,
                           effectLabel(index) + ": " + kCompoundLabel, storage.Error());
        run.result.element.clear();
    }
    return true;
}

// Plans the whole compound file: every component opened and its size
// taken, nothing read yet. Null when the run failed.
std::shared_ptr<const cfb::CompoundFile> planCompoundFile(CompileRun& run,
                                                          const StyleFields& fields) {
    cfb::Storage root = cfb::Storage::CreateDocfile();
    if (!root.IsOpen()) {
        failRun(run, CompileOutcome::StorageFileFailed, kCompoundLabel, root.Error());
        return nullptr;
    }
    if (!writeComponents(run, root, fields) || !writeEffects(run, root))
        return nullptr; // the root is released on the way out, its result moot
    if (!root.Release()) {
        failRun(run, CompileOutcome::WriteFailed, kCompoundLabel, root.Error());
        return nullptr;
    }
    return root.Planned();
}

// The planned compound file as the compression reads it: each block from
// the thread that compresses it. The first failure is kept.
class CompoundSource : public RandomSource {
public:
    explicit CompoundSource(const cfb::CompoundFile& file) : m_file(file) {}

    std::uint64_t Size() const override { return m_file.Size(); }

    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        cfb::ReadError error;
        if (m_file.ReadAt(offset, buffer, size, error))
            return true;
        std::lock_guard lock(m_mutex);
        if (!m_failed) {
            m_failed = true;
            m_error = std::move(error);
        }
        return false;
    }

    // The stream whose file failed, and why; false when none did.
    bool Failure(cfb::ReadError& error) const {
        std::lock_guard lock(m_mutex);
        error = m_error;
        return m_failed;
    }

private:
    const cfb::CompoundFile& m_file;
    mutable std::mutex m_mutex;
    bool m_failed = false;
    cfb::ReadError m_error;
};

// The output opened for the run; false with the run failed when it cannot be.
bool openOutput(CompileRun& run, platform::OutputFile& output, const std::string& outputPath) {
    const bool opened = outputPath == kStandardOutput ? output.OpenStandardOutput()
                                                      : output.Open(outputPath, OutputFileRule);
    return opened || failRun(run, CompileOutcome::ZipFailed, output.ErrorPath(), output.Error());
}

// What the caller's callbacks are told after each block, and whether one of
// them cancelled the run.
class ProgressReport {
public:
    ProgressReport(const CompileOptions& options, const cfb::CompoundFile& file)
        : m_options(options), m_file(file),
          m_element(file.Elements().PathOf(file.StreamAt(kCompoundHeaderSize))) {}

    // After `done` bytes of the compound file: the stream they ended in to
    // `writing`, and the rest (the header, the tables) to `progress` (or to
    // `writing`, naming the last stream, when there is no `progress`).
    // False when the callback asks to stop.
    bool Report(std::uint64_t done) {
        const std::size_t stream = done == 0 ? 0 : m_file.StreamAt(done - 1);
        if (stream != 0)
            m_element = m_file.Elements().PathOf(stream);
        const std::uint64_t total = m_file.Size();
        if (m_options.writing && (stream != 0 || done == 0 || !m_options.progress)) {
            if (m_options.writing(m_element, done, total))
                return true;
            m_cancelledWriting = true;
            return false;
        }
        return !m_options.progress || m_options.progress(done, total);
    }

    bool CancelledWhileWriting() const { return m_cancelledWriting; }
    const std::string& Element() const { return m_element; }

private:
    const CompileOptions& m_options;
    const cfb::CompoundFile& m_file;
    std::string m_element;
    bool m_cancelledWriting = false;
};

// The bytes of component and picture files in the plan: every stream but
// the root's texts and the effects' Info records.
std::uint64_t componentBytes(const cfb::CompoundFile& file) {
    const cfb::Tree& tree = file.Elements();
    std::uint64_t total = 0;
    for (std::size_t i = 1; i < tree.Count(); ++i) {
        const cfb::Element& e = tree[i];
        const bool text =
            e.parent == 0 ? FindRow([&](const StyleComponent& row) {
                                return !row.IsPath() && e.name == row.streamName;
                            }) != nullptr
                          : e.name == u"Info";
        if (!e.isStorage && !text)
            total += e.size;
    }
    return total;
}

// Deflates the planned compound file into the output, which takes its place
// only once it is complete.
bool compressInto(CompileRun& run, const cfb::CompoundFile& file, platform::OutputFile& output,
                  const std::string& outputPath) {
    const CompileOptions& options = *run.options;
    ProgressReport report(options, file);
    if (!report.Report(0)) {
        run.result.element = report.Element();
        output.Discard();
        return failRun(run, CompileOutcome::WriteFailed, kCompoundLabel, kCancelledReason);
    }
    CompoundSource source(file);
    ZlibEngine engine;
    engine.SetJobs(options.jobs);
    engine.SetStoredHead(componentBytes(file) >= kLargeStyle ? kCompoundHeaderSize : 0);
    engine.SetProgress([&engine, &report](std::uint64_t done, std::uint64_t) {
        if (!report.Report(done))
            engine.RequestAbort();
    });
    errno = 0;
    const int compressed = engine.CompressSource(source, output.Descriptor(), kCompressionLevel);
    const int error = errno;
    if (compressed == 1) {
        if (!output.Commit())
            return failRun(run, CompileOutcome::ZipFailed, output.ErrorPath(), output.Error());
        return true;
    }
    output.Discard();
    cfb::ReadError readError;
    if (source.Failure(readError)) {
        // A component failed while it was read: it names itself.
        const std::string path = file.Elements().PathOf(readError.element);
        const auto* component = dynamic_cast<const ComponentFile*>(
            file.Elements()[readError.element].source.get());
        const std::size_t slash = path.find('/');
        const std::string owner =
            slash == std::string::npos ? std::string() : "effect " + path.substr(0, slash) + ": ";
        run.result.element = path;
        return failRun(run, CompileOutcome::WriteFailed,
                       owner + (component != nullptr ? component->Path() : path), readError.reason);
    }
    if (engine.m_abortRequested) {
        if (report.CancelledWhileWriting()) {
            run.result.element = report.Element();
            return failRun(run, CompileOutcome::WriteFailed, kCompoundLabel, kCancelledReason);
        }
        return failRun(run, CompileOutcome::ZipFailed, outputPath, kCancelledReason);
    }
    return failRun(run, CompileOutcome::ZipFailed, outputPath,
                   error != 0 ? std::strerror(error) : "the compression failed");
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

CompileResult CompileStyle(const StyleFields& fields, const EffectRows& rows,
                           const std::string& outputPath, const CompileOptions& options) {
    CompileRun run;
    run.options = &options;
    run.rows = &rows;
    CompileOutcome phase = CompileOutcome::WriteFailed;
    try {
        // The layout first, from the components' sizes; then the compound
        // file's bytes go straight from the component files into the
        // compression, whatever the output is.
        if (!convertInputs(run, fields))
            return run.result;
        const std::shared_ptr<const cfb::CompoundFile> file = planCompoundFile(run, fields);
        if (!file)
            return run.result;
        phase = CompileOutcome::ZipFailed;
        platform::OutputFile output;
        if (openOutput(run, output, outputPath))
            compressInto(run, *file, output, outputPath);
    } catch (const std::bad_alloc&) {
        // Whatever was open is released on the way out; the output file, if
        // one was begun, was dropped and the old one stands.
        failRun(run, phase, phase == CompileOutcome::ZipFailed ? outputPath : kCompoundLabel,
                "out of memory");
    }
    return run.result;
}

} // namespace stylefile
