// add, remove, remove-all and create: the interactive program's rewrites with the answers given
// on the command line (or, for add --batch, by a manifest's lines), with the same checks, the
// same placement of blocks and the same safe replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <streambuf>
#include <vector>

#include "cli/Commands.h"
#include "cli/Manifest.h"
#include "cli/NewFile.h"
#include "cli/Printable.h"
#include "cli/Progress.h"
#include "cli/Words.h"
#include "common/UniqueFd.h"
#include "library/AddAnswers.h"
#include "library/Batch.h"
#include "library/Directory.h"
#include "library/FileIo.h"
#include "library/Removal.h"
#include "library/Rewrite.h"
#include "library/Store.h"

namespace cli {

namespace {

// A refusal, told as the interactive program's message box tells it.
int refuse(const Run& run, std::string_view file, library::Message message) {
    return run.fail(file, library::kMessageTable[message]);
}

// A yes-or-no option: nothing for an option not given, false with the usage error told for any
// other word.
bool readYesOrNo(const Run& run, const Arguments& arguments, std::string_view option,
                 std::optional<bool>& answer) {
    const std::optional<std::string_view> given = arguments.value(option);
    if (!given) return true;
    if (*given == "yes" || *given == "no") {
        answer = *given == "yes";
        return true;
    }
    run.usageError(std::string(option) + " takes yes or no");
    return false;
}

// The options of a single add as one source and its answers, as a manifest's line gives them:
// an option left out is an answer left open. Nothing, with the usage error told, for a value
// the form could not hold.
std::optional<ManifestEntry> entryOf(const Run& run, const Arguments& arguments,
                                     std::string_view source) {
    ManifestEntry entry;
    entry.file = source;
    if (std::optional<std::string_view> name = arguments.value("--name")) {
        if (name->size() > library::kNameFieldSize - 1) {
            run.usageError("--name takes at most 20 characters");
            return std::nullopt;
        }
        entry.name = *name;
    }
    if (std::optional<std::string_view> size = arguments.value("--size")) {
        entry.sizeIndex = sizeIndexOf(*size);
        if (!entry.sizeIndex) {
            run.usageError(sizeFault());
            return std::nullopt;
        }
    }
    const std::optional<uint8_t> style =
        styleIndexOf(arguments.value("--style").value_or("normal"));
    if (!style) {
        run.usageError(kStyleFault);
        return std::nullopt;
    }
    entry.styleIndex = *style;
    std::optional<bool> print;
    if (!readYesOrNo(run, arguments, "--proportional", entry.proportional) ||
        !readYesOrNo(run, arguments, "--print", print))
        return std::nullopt;
    if (print) entry.printFlag = *print ? library::kPrintYes : library::kPrintNo;
    return entry;
}

// The form's answers that one source's entry gives, the proportional answer left open taken as
// the kind of the library (`header`). A library of neither signature has no kind: its answer
// is then Yes, which the answer test refuses as it refuses every answer for such a library.
library::Answers answersOf(const ManifestEntry& entry, const library::LibraryHeader& header) {
    library::Answers a;
    std::copy(entry.name.begin(), entry.name.end(), a.fontName.begin());
    a.fontNameLength = static_cast<uint16_t>(entry.name.size());
    if (entry.sizeIndex) a.sizeChoice = static_cast<uint8_t>(*entry.sizeIndex + 1);
    a.styleNormal = entry.styleIndex == 0 ? 1 : 0;
    a.styleBold = (entry.styleIndex & 1) != 0 ? 1 : 0;
    a.styleItalic = (entry.styleIndex & 2) != 0 ? 1 : 0;
    a.styleUnderline = (entry.styleIndex & 4) != 0 ? 1 : 0;
    const bool proportional =
        entry.proportional.value_or(!header.hasSignature(library::kMonospacedSignature));
    a.proportionalChoice = proportional ? library::kProportionalYes : library::kProportionalNo;
    a.printChoice = entry.printFlag;
    return a;
}

// Tests one add against the library as the adds before it have left it, with the refusals of
// Add A Font in their order (a library of 7 fonts takes nothing more, then the answer test),
// and places its block: kNoMessage once it is placed, else the row that refuses it (a block
// that cannot be placed leaves why in `placed`). Only the header and the directory are looked
// at; no block's data is touched.
library::Message placeAdd(library::BatchStore& store, const library::LibraryState& state,
                          const ManifestEntry& entry, uint32_t length, uint32_t source,
                          std::optional<uint32_t>& replaced, library::Result<>& placed) {
    if (state.header.fontCount() >= library::kMaxFonts) return library::kFontFileHoldsSevenFonts;
    const library::Answers answers = answersOf(entry, state.header);
    if (const library::Message failure = library::answerFailure(answers, state.header);
        failure != library::kNoMessage)
        return failure;
    // The question of the interactive program is answered by the name: a further size or style
    // of the font of that name, or a new font.
    const uint16_t font = fontNamed(state, bytesOf(entry.name));
    placed = store.add(library::blockOf(answers), font != 0 ? font : library::kNoFont, length,
                       source, replaced);
    return placed.ok() ? library::kNoMessage : library::messageFor(placed.status);
}

// The source at `path`, reached in the Source slot and open for reading, and its length;
// nothing when it cannot be had, and then `tooLarge` when it was opened but is past 4 GiB.
struct OpenSource {
    dos::OpenFile file;
    uint32_t length = 0;
};
std::optional<OpenSource> openSource(Session& session, std::string_view path, bool& tooLarge) {
    const Result<std::string> reached = session.reach(Slot::Source, path);
    if (!reached.ok()) return std::nullopt;
    dos::Dos& d = session.dos();
    dos::Result<dos::OpenFile> opened = dos::OpenFile::open(d, reached.value, dos::Access::Read);
    if (!opened.ok()) return std::nullopt;
    const dos::Result<uint32_t> end = d.seek(opened.value.handle(), 0, dos::SeekFrom::End);
    if (!end.ok()) {
        tooLarge = end.error == dos::kSeekError;
        return std::nullopt;
    }
    return OpenSource{std::move(opened.value), end.value};
}

// Copies the whole of the open source, `length` bytes, to `out`; a read of it that fails sets
// `unread`, so that the source, not the library, is named.
library::Result<> copySource(dos::Dos& d, const OpenSource& source, dos::Handle out, bool& unread) {
    const dos::Handle in = source.file.handle();
    library::Result<> copied = d.seek(in, 0, dos::SeekFrom::Start).ok()
                                   ? library::copyBlock(d, source.length, in, out)
                                   : library::failure(library::Status::NotRead, dos::kSeekError);
    unread = copied.status == library::Status::NotRead;
    return copied;
}

// What a file under 10 bytes, or whose first three bytes are neither signature, is told as.
constexpr std::string_view kNotALibrary = "not a library";

// A source that a manifest names, open on the host for reading, and its size. The sources of a
// batch are many, so each is opened as it is, never linked into the session and looked up
// through the dos layer; only a regular file is taken, and opening one never waits.
class HostSource {
  public:
    explicit HostSource(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ && ::fstat(fd_.get(), &st_) == 0 && S_ISREG(st_.st_mode))
            size_ = static_cast<uint64_t>(st_.st_size);
    }

    // Its size; nothing when it could not be opened or is no regular file.
    std::optional<uint64_t> size() const { return size_; }
    // Whether it is the file `other` describes, by whatever name.
    bool is(const struct stat& other) const {
        return size_ && st_.st_dev == other.st_dev && st_.st_ino == other.st_ino;
    }
    // Copies its first `length` bytes to `out` through `buffer`; NotRead when it cannot be read
    // or ends before them, Failed when the copy cannot be written.
    library::Result<> copy(dos::Dos& d, uint32_t length, dos::Handle out,
                           std::vector<uint8_t>& buffer) const {
        for (uint64_t at = 0; at < length;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(length - at, buffer.size()));
            const ssize_t got = ::pread(fd_.get(), buffer.data(), want, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0)
                return library::failure(library::Status::NotRead,
                                        got < 0 ? dos::kReadFault : dos::kHandleEof);
            if (dos::Error e =
                    library::writeWhole(d, out, std::span(buffer).first(static_cast<size_t>(got))))
                return library::failure(library::Status::Failed, e);
            at += static_cast<uint64_t>(got);
        }
        return {};
    }

  private:
    posix::UniqueFd fd_;
    struct stat st_ {};
    std::optional<uint64_t> size_;
};

// Reaches LIBRARY in the session as the current library; false with the reason told.
bool reachLibrary(const Run& run, Session& session, std::string_view path) {
    const Result<std::string> reached = session.reach(Slot::Library, path);
    if (reached.ok()) return true;
    run.error(path, *reached.why);
    return false;
}

// A manifest's bytes as a stream, from a descriptor of its own, or from standard input when it
// is given none, with the error of a read that failed kept.
class ManifestBuffer : public std::streambuf {
  public:
    explicit ManifestBuffer(posix::UniqueFd own) : own_(std::move(own)) {}
    // The errno of the read that failed; 0 while none has.
    int error() const { return error_; }

  protected:
    int_type underflow() override {
        if (error_ != 0) return traits_type::eof();
        ssize_t got = 0;
        do {
            got = ::read(own_ ? own_.get() : STDIN_FILENO, bytes_.data(), bytes_.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            if (got < 0) error_ = errno;
            return traits_type::eof();
        }
        setg(bytes_.data(), bytes_.data(), bytes_.data() + got);
        return traits_type::to_int_type(bytes_[0]);
    }

  private:
    posix::UniqueFd own_;
    int error_ = 0;
    std::array<char, 65536> bytes_{};
};

// The manifest named `path` ("-": standard input) open for reading; nothing, with the reason in
// `why`, for one that cannot be, or that is a folder.
std::unique_ptr<ManifestBuffer> openManifest(std::string_view path, std::string& why) {
    posix::UniqueFd own;
    if (path != "-")
        own = posix::UniqueFd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    const int fd = path == "-" ? STDIN_FILENO : own.get();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        why = errnoWords(fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno);
        return nullptr;
    }
    return std::make_unique<ManifestBuffer>(std::move(own));
}

// add --batch: every line of the manifest tested and placed in turn, in the library as the lines
// before it leave it, and the library written once, only when every line passed. What the
// library is told to refuse before any line names the library; what a line is refused for names
// the manifest's line, and then the source or the library as a single add would.
int addBatch(Run& run, std::string_view path, std::string_view manifestPath) {
    const std::string manifestName =
        manifestPath == "-" ? "(standard input)" : std::string(manifestPath);
    std::string why;
    std::unique_ptr<ManifestBuffer> buffer = openManifest(manifestPath, why);
    if (!buffer) return run.fail(manifestName, why);
    std::istream manifest(buffer.get());
    ManifestReader reader(manifest);

    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    library::BatchStore store(lib);
    if (const library::Result<> loaded = store.begin(); !loaded.ok())
        return tellResult(run, path, loaded);
    struct stat libraryFile {};
    if (::stat(std::string(path).c_str(), &libraryFile) != 0)
        return run.fail(path, errnoWords(errno));

    // Shown as the sources are copied, once the whole run has gone on long enough.
    Progress progress(run, "add", 0, false);
    // The sources of the blocks the library will hold, by line; a line whose block a later one
    // replaced is forgotten.
    std::map<uint32_t, std::string> sources;
    auto lineFault = [&](size_t line, std::string_view what) {
        return run.fail(manifestName + ":" + std::to_string(line), what);
    };
    auto lineRefusal = [&](size_t line, std::string_view file, library::Message message) {
        return lineFault(line,
                         printable(file) + ": " + std::string(library::kMessageTable[message]));
    };
    for (;;) {
        if (run.signals.stopRequested()) return kFailure;
        Result<std::optional<ManifestEntry>> next = reader.next();
        if (buffer->error() != 0)
            return run.fail(manifestName, "cannot be read: " + errnoWords(buffer->error()));
        if (next.ok() && !next.value) break;
        const size_t line = reader.line();
        if (!next.ok()) return lineFault(line, *next.why);
        ManifestEntry& entry = *next.value;

        // A source named "-" is the file of that name: the manifest may be standard input.
        const HostSource source(entry.file);
        const std::optional<uint64_t> size = source.size();
        if (!size) return lineRefusal(line, entry.file, library::kFontFileNotFound);
        // Its bytes are read once every line has passed, so the library would be read as it was,
        // not as the lines before have changed it.
        if (source.is(libraryFile))
            return lineFault(
                line, printable(entry.file) + ": is the library itself, which the batch changes");
        // Every position in a library is 32 bits wide.
        if (*size > UINT32_MAX) return lineRefusal(line, path, library::kFontFileNotWritten);
        std::optional<uint32_t> replaced;
        library::Result<> placed;
        const auto number = static_cast<uint32_t>(line);
        if (const library::Message refusal = placeAdd(
                store, lib.state, entry, static_cast<uint32_t>(*size), number, replaced, placed);
            refusal != library::kNoMessage)
            return lineRefusal(line, path, refusal);
        if (replaced) sources.erase(*replaced);
        sources.emplace(number, std::move(entry.file));
    }
    // A manifest of no lines adds nothing, and the library is not written.
    if (store.added() == 0) return kSuccess;

    // Each source is read again for its bytes; one that is no longer what was tested ends the
    // batch with nothing written.
    std::optional<int> told;
    std::vector<uint8_t> bytes(size_t{1} << 16);
    progress.setTotal(store.added());
    size_t copying = 0;
    const library::Result<> written =
        store.write([&](uint32_t line, uint32_t length, dos::Handle out) {
            const std::string& file = sources.at(line);
            progress.at(copying++, file);
            if (run.signals.stopRequested()) {
                told = kFailure;
                return library::failure(library::Status::Failed);
            }
            const HostSource source(file);
            if (!source.size()) {
                told = lineRefusal(line, file, library::kFontFileNotFound);
                return library::failure(library::Status::Failed);
            }
            if (*source.size() != length) {
                told = lineFault(line, printable(file) + ": changed since the batch began");
                return library::failure(library::Status::Failed);
            }
            library::Result<> copied = source.copy(d, length, out, bytes);
            if (copied.status == library::Status::NotRead)
                told = lineFault(line, printable(file) + ": " + notReadWords(copied.error));
            return copied;
        });
    if (told) return *told;
    return tellResult(run, path, written);
}

}  // namespace

int addCommand(Run& run, const Arguments& arguments) {
    if (const std::optional<std::string_view> manifest = arguments.value("--batch"))
        return addBatch(run, arguments.operands[0], *manifest);
    const std::string_view path = arguments.operands[0], sourcePath = arguments.operands[1];
    const std::optional<ManifestEntry> entry = entryOf(run, arguments, sourcePath);
    if (!entry) return kUsage;

    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    // Made before the source is opened, so that the source closes before the store lets the
    // library and its state go.
    library::BatchStore store(lib);
    // The source is only read: one that cannot be had ends the add before the library is
    // touched.
    bool tooLarge = false;
    const std::optional<OpenSource> source = openSource(*session, sourcePath, tooLarge);
    if (tooLarge)
        return tellResult(run, path,
                          library::failure(library::Status::Failed, library::Cause::TooLarge));
    if (!source) return refuse(run, sourcePath, library::kFontFileNotFound);

    // Every refusal comes before any block is copied.
    std::optional<uint32_t> replaced;
    library::Result<> result = store.begin();
    int status = kSuccess;
    if (!result.ok()) {
        status = tellResult(run, path, result);
    } else if (const library::Message refusal =
                   placeAdd(store, lib.state, *entry, source->length, 0, replaced, result);
               refusal != library::kNoMessage) {
        status = result.ok() ? refuse(run, path, refusal) : tellResult(run, path, result);
    } else {
        bool unread = false;
        result = store.write([&](uint32_t, uint32_t, dos::Handle out) {
            return copySource(d, *source, out, unread);
        });
        status = tellResult(run, unread ? sourcePath : path, result);
    }
    return status;
}

int removeCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    const std::string_view font = *arguments.value("--font");  // the reader asks for it
    // Without --size every block of the font goes; --style all takes every style of the size.
    std::optional<uint8_t> size;
    if (const std::optional<std::string_view> sizeText = arguments.value("--size")) {
        size = sizeIndexOf(*sizeText);
        if (!size) return run.usageError(sizeFault());
    }
    std::optional<uint8_t> style;
    if (const std::string_view styleText = arguments.value("--style").value_or("normal");
        size && styleText != "all") {
        style = styleIndexOf(styleText);
        if (!style) return run.usageError(std::string(kStyleFault) + ", or all");
    }

    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    Result<OpenLibrary> opened = openForReading(*session, path);
    if (!opened.ok()) return run.fail(path, *opened.why);

    // The blocks are chosen as the Choose a Font list chooses one: font, size, and a style it
    // holds. A block is known by its place, which holds only in the file read here: the rewrite
    // goes on only in that file, for one another run commits meanwhile may hold another block
    // there.
    std::vector<library::ChosenBlock> chosen;
    const dos::Result<dos::FileStamp> listed = d.stamp(opened.value.handle());
    const library::Result<> read = listed.ok()
                                       ? library::readDirectory(lib, opened.value.handle())
                                       : library::failure(library::Status::NotRead, listed.error);
    int status = kSuccess;
    if (read.status == library::Status::NoFonts) {
        status = run.fail(path, library::kNoFontsText);
    } else if (!read.ok()) {
        status = tellResult(run, path, read);
    } else if (const uint16_t f = fontNamed(lib.state, bytesOf(font)); f == 0) {
        status = run.fail(path, "holds no font named " + quoted(font));
    } else {
        const library::FontEntry entry = lib.state.directory.entry(f);
        const library::SizeList sizes = library::listSizes(lib, f);
        for (uint8_t k = 1; k <= sizes.sizeCount && status == kSuccess; ++k) {
            const uint8_t p = sizes.sizeIndexes[k - 1u];
            if (size && p != *size) continue;
            for (uint8_t s = 0; s < library::kStyleCount && status == kSuccess; ++s) {
                if ((style && s != *style) || entry.blockOffset(p, s) == 0) continue;
                // Asked for a style the size holds, findBlock answers that very block.
                const library::Result<library::BlockLocation> at = library::findBlock(
                    lib, opened.value.handle(), f, k, static_cast<uint8_t>(s << 1));
                if (!at.ok()) status = tellResult(run, path, at.as());
                chosen.push_back({at.value.dataOffset, at.value.length, f, listed.value});
            }
        }
        if (status == kSuccess && chosen.empty())
            status = run.fail(path, "font " + quoted(font) + " holds no " +
                                        std::string(library::kSizeLabels[*size]) + "-point " +
                                        (style ? styleName(*style) + " " : "") + "block");
    }
    library::releaseDirectory(lib);
    opened.value.file.close();  // before the rewrite opens the library again
    if (status != kSuccess) return status;

    return tellResult(run, path, library::removeChosen(lib, chosen));
}

int removeAllCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    std::unique_ptr<Session> session = run.session();
    if (!session || !reachLibrary(run, *session, path)) return kFailure;
    // Unlike Remove All Fonts, which asks first, the command cuts only what is a library: a
    // file of another kind given by mistake is left whole.
    bool aLibrary = true;
    const library::Result<> emptied =
        library::cutToHeader(session->library(), [&aLibrary](const library::LibraryHeader& h) {
            // A file under 10 bytes reads as ten zero bytes, which hold no signature.
            aLibrary = holdsLibrary(library::kHeaderSize, h);
            return aLibrary;
        });
    if (!aLibrary) return run.fail(path, kNotALibrary);
    return tellResult(run, path, emptied);
}

int createCommand(Run& run, const Arguments& arguments) {
    const bool proportional = arguments.has("--proportional");  // else --monospaced
    const std::string_view path = arguments.operands[0];
    library::LibraryHeader header;
    const std::string_view signature =
        proportional ? library::kProportionalSignature : library::kMonospacedSignature;
    std::copy(signature.begin(), signature.end(), header.bytes.begin());
    const Result<std::unique_ptr<NewFile>> file = NewFile::begin(path);
    Result<> made = file.ok() ? file.value->write(header.bytes) : Result<>{.why = file.why};
    if (made.ok()) made = file.value->finish();
    if (!made.ok()) return run.fail(path, *made.why);
    return kSuccess;
}

}  // namespace cli
