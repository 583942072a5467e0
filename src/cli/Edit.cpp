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

// A yes-or-no option: nothing for an option not given, or the usage fault for any other word.
Result<std::optional<bool>> yesOrNo(const Arguments& arguments, std::string_view option) {
    const std::optional<std::string_view> given = arguments.value(option);
    if (!given) return {};
    if (*given == "yes" || *given == "no") return {.value = *given == "yes"};
    return {.why = std::string(option) + " takes yes or no"};
}

// The options of a single add as one source and its answers, as a manifest's line gives them:
// an option left out is an answer left open. The usage fault for a value the form could not
// hold.
Result<ManifestEntry> entryOf(const Arguments& arguments, std::string_view source) {
    ManifestEntry entry;
    entry.file = source;
    if (std::optional<std::string_view> name = arguments.value("--name")) {
        if (name->size() > library::kNameFieldSize - 1)
            return {.why = "--name takes at most 20 characters"};
        entry.name = *name;
    }
    Result<std::optional<uint8_t>> size = sizeOption(arguments);
    if (!size.ok()) return {.why = std::move(size.why)};
    entry.sizeIndex = size.value;
    Result<std::optional<uint8_t>> style = styleOption(arguments);
    if (!style.ok()) return {.why = std::move(style.why)};
    entry.styleIndex = style.value.value_or(0);
    Result<std::optional<bool>> proportional = yesOrNo(arguments, "--proportional");
    if (!proportional.ok()) return {.why = std::move(proportional.why)};
    entry.proportional = proportional.value;
    Result<std::optional<bool>> print = yesOrNo(arguments, "--print");
    if (!print.ok()) return {.why = std::move(print.why)};
    if (print.value) entry.printFlag = *print.value ? library::kPrintYes : library::kPrintNo;
    return {.value = std::move(entry)};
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

// The refusal of Add A Font that the answers meet in the library as the adds before have left
// it, in its order (a library of 7 fonts takes nothing more, then the answer test); kNoMessage
// when they meet none. Only the header is looked at.
library::Message refusalOf(const library::LibraryState& state, const library::Answers& answers) {
    if (state.header.fontCount() >= library::kMaxFonts) return library::kFontFileHoldsSevenFonts;
    return library::answerFailure(answers, state.header);
}

// Places the block of an entry whose answers passed their test: the batch's source whose block
// it replaced, if any, or why it could not be placed. The question of the interactive program
// is answered by the name: a further size or style of the font of that name, or a new font.
// Only the header and the directory are looked at; no block's data is touched.
library::Result<std::optional<uint32_t>> placeEntry(library::BatchStore& store,
                                                    const library::LibraryState& state,
                                                    const ManifestEntry& entry,
                                                    const library::Answers& answers,
                                                    uint32_t length, uint32_t source) {
    const uint16_t font = fontNamed(state, bytesOf(entry.name));
    return store.add(library::blockOf(answers), font != 0 ? font : library::kNoFont, length,
                     source);
}

// The source at `path`, reached in the Source slot and open for reading, and its length.
struct OpenSource {
    dos::OpenFile file;
    uint32_t length = 0;
};
// NotFound when it cannot be had; Failed with the cause TooLarge when it is past 4 GiB.
library::Result<OpenSource> openSource(Session& session, std::string_view path) {
    const auto notFound = [] {
        return library::failure(library::Status::NotFound).as<OpenSource>();
    };
    const Result<std::string> reached = session.reach(Slot::Source, path);
    if (!reached.ok()) return notFound();
    dos::Dos& d = session.dos();
    dos::Result<dos::OpenFile> opened = dos::OpenFile::open(d, reached.value, dos::Access::Read);
    if (!opened.ok()) return notFound();
    const dos::Result<uint32_t> end = d.seek(opened.value.handle(), 0, dos::SeekFrom::End);
    if (end.error == dos::kSeekError)
        return library::failure(library::Status::Failed, library::Cause::TooLarge).as<OpenSource>();
    if (!end.ok()) return notFound();
    return {OpenSource{std::move(opened.value), end.value}};
}

// Copies the whole of the open source, `length` bytes, to `out`.
library::Result<> copySource(dos::Dos& d, const OpenSource& source, dos::Handle out) {
    const dos::Handle in = source.file.handle();
    return d.seek(in, 0, dos::SeekFrom::Start).ok()
               ? library::copyBlock(d, source.length, in, out)
               : library::failure(library::Status::NotRead, dos::kSeekError);
}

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

// The manifest named `path` ("-": standard input) open for reading, or why not: it cannot be,
// or it is a folder.
Result<std::unique_ptr<ManifestBuffer>> openManifest(std::string_view path) {
    posix::UniqueFd own;
    if (path != "-")
        own = posix::UniqueFd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    const int fd = path == "-" ? STDIN_FILENO : own.get();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        return {.why = errnoWords(fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno)};
    return {.value = std::make_unique<ManifestBuffer>(std::move(own))};
}

// add --batch: every line of the manifest tested and placed in turn, in the library as the lines
// before it leave it, and the library written once, only when every line passed. What the
// library is told to refuse before any line names the library; what a line is refused for names
// the manifest's line, and then the source or the library as a single add would.
class Batch {
  public:
    Batch(const Run& run, std::string_view path, const std::string& manifestName,
          library::BatchStore& store, const library::LibraryState& state,
          const struct stat& libraryFile)
        : run_(run),
          path_(path),
          manifestName_(manifestName),
          store_(store),
          state_(state),
          libraryFile_(libraryFile) {}

    // "glyphary: MANIFEST:LINE: WHAT", and the status of a failure.
    int lineFault(size_t line, std::string_view what) const {
        return run_.fail(manifestName_ + ":" + std::to_string(line), what);
    }

    // Tests and places the entry of line `line`: kSuccess, or the status of the refusal told.
    int place(size_t line, ManifestEntry& entry) {
        // A source named "-" is the file of that name: the manifest may be standard input.
        const HostSource source(entry.file);
        const std::optional<uint64_t> size = source.size();
        if (!size) return lineRefusal(line, entry.file, library::kFontFileNotFound);
        // Its bytes are read once every line has passed, so the library would be read as it
        // was, not as the lines before have changed it.
        if (source.is(libraryFile_))
            return lineFault(
                line, printable(entry.file) + ": is the library itself, which the batch changes");
        // Every position in a library is 32 bits wide.
        if (*size > UINT32_MAX) return lineRefusal(line, path_, library::kFontFileNotWritten);
        const library::Answers answers = answersOf(entry, state_.header);
        if (const library::Message refusal = refusalOf(state_, answers);
            refusal != library::kNoMessage)
            return lineRefusal(line, path_, refusal);
        const auto number = static_cast<uint32_t>(line);
        const library::Result<std::optional<uint32_t>> placed =
            placeEntry(store_, state_, entry, answers, static_cast<uint32_t>(*size), number);
        if (!placed.ok()) return lineRefusal(line, path_, library::messageFor(placed.status));
        if (placed.value) sources_.erase(*placed.value);
        sources_.emplace(number, std::move(entry.file));
        return kSuccess;
    }

    // Writes the library, each source read again for its bytes; one that is no longer what was
    // tested ends the batch with nothing written. The exit status.
    int write(dos::Dos& d, Progress& progress) {
        bytes_.resize(size_t{1} << 16);
        progress.setTotal(store_.added());
        size_t copying = 0;
        const library::Result<> written =
            store_.write([&](uint32_t line, uint32_t length, dos::Handle out) {
                const std::string& file = sources_.at(line);
                progress.at(copying++, file);
                return copy(d, line, file, length, out);
            });
        if (told_) return *told_;
        return tellResult(run_, path_, written);
    }

  private:
    int lineRefusal(size_t line, std::string_view file, library::Message message) const {
        return lineFault(line,
                         printable(file) + ": " + std::string(library::kMessageTable[message]));
    }

    // Copies the source of line `line`, `file`, of `length` bytes as tested, to `out`.
    library::Result<> copy(dos::Dos& d, uint32_t line, const std::string& file, uint32_t length,
                           dos::Handle out) {
        if (run_.signals.stopRequested()) {
            told_ = kFailure;
            return library::failure(library::Status::Failed);
        }
        const HostSource source(file);
        if (!source.size()) {
            told_ = lineRefusal(line, file, library::kFontFileNotFound);
            return library::failure(library::Status::Failed);
        }
        if (*source.size() != length) {
            told_ = lineFault(line, printable(file) + ": changed since the batch began");
            return library::failure(library::Status::Failed);
        }
        library::Result<> copied = source.copy(d, length, out, bytes_);
        if (copied.status == library::Status::NotRead)
            told_ = lineFault(line, printable(file) + ": " + notReadWords(copied.error));
        return copied;
    }

    const Run& run_;
    std::string_view path_;
    const std::string& manifestName_;
    library::BatchStore& store_;
    const library::LibraryState& state_;
    const struct stat& libraryFile_;
    // The sources of the blocks the library will hold, by line; a line whose block a later one
    // replaced is forgotten.
    std::map<uint32_t, std::string> sources_;
    std::vector<uint8_t> bytes_;  // the copy's buffer
    std::optional<int> told_;     // the status of a failure of a source, told
};

int addBatch(Run& run, std::string_view path, std::string_view manifestPath) {
    const std::string manifestName =
        manifestPath == "-" ? "(standard input)" : std::string(manifestPath);
    const Result<std::unique_ptr<ManifestBuffer>> buffer = openManifest(manifestPath);
    if (!buffer.ok()) return run.fail(manifestName, *buffer.why);
    std::istream manifest(buffer.value.get());
    ManifestReader reader(manifest);

    std::unique_ptr<Session> session = run.sessionFor(path);
    if (!session) return kFailure;
    library::BatchStore store(session->library());
    if (const library::Result<> loaded = store.begin(); !loaded.ok())
        return tellResult(run, path, loaded);
    struct stat libraryFile {};
    if (::stat(std::string(path).c_str(), &libraryFile) != 0)
        return run.fail(path, errnoWords(errno));

    // Shown as the sources are copied, once the whole run has gone on long enough.
    Progress progress(run, "add", 0, false);
    Batch batch(run, path, manifestName, store, session->library().state, libraryFile);
    for (;;) {
        if (run.signals.stopRequested()) return kFailure;
        Result<std::optional<ManifestEntry>> next = reader.next();
        if (const int error = buffer.value->error(); error != 0)
            return run.fail(manifestName, "cannot be read: " + errnoWords(error));
        if (next.ok() && !next.value) break;
        if (!next.ok()) return batch.lineFault(reader.line(), *next.why);
        if (const int refused = batch.place(reader.line(), *next.value); refused != kSuccess)
            return refused;
    }
    // A manifest of no lines adds nothing, and the library is not written.
    if (store.added() == 0) return kSuccess;
    return batch.write(session->dos(), progress);
}

// The blocks of `font` that remove chooses in the library read as `opened`, as the Choose a
// Font list chooses one: font, size, and a style it holds; or why there are none. A block is
// known by its place, which holds only in the file read here (`listed`): the rewrite goes on
// only in that file, for one another run commits meanwhile may hold another block there.
Result<std::vector<library::ChosenBlock>> blocksOf(library::Library& lib, dos::Handle library,
                                                   std::string_view font,
                                                   std::optional<uint8_t> size,
                                                   std::optional<uint8_t> style,
                                                   const dos::FileStamp& listed) {
    const uint16_t f = fontNamed(lib.state, bytesOf(font));
    if (f == 0) return {.why = "holds no font named " + quoted(font)};
    std::vector<library::ChosenBlock> chosen;
    const library::FontEntry entry = lib.state.directory.entry(f);
    const library::SizeList sizes = library::listSizes(lib, f);
    for (uint8_t k = 1; k <= sizes.sizeCount; ++k) {
        const uint8_t p = sizes.sizeIndexes[k - 1u];
        if (size && p != *size) continue;
        for (uint8_t s = 0; s < library::kStyleCount; ++s) {
            if ((style && s != *style) || entry.blockOffset(p, s) == 0) continue;
            // Asked for a style the size holds, findBlock answers that very block.
            const library::Result<library::BlockLocation> at =
                library::findBlock(lib, library, f, k, static_cast<uint8_t>(s << 1));
            if (!at.ok()) return {.why = resultWords(at.as())};
            chosen.push_back({at.value.dataOffset, at.value.length, f, listed});
        }
    }
    if (chosen.empty())
        return {.why = "font " + quoted(font) + " holds no " +
                       std::string(library::kSizeLabels[*size]) + "-point " +
                       (style ? styleName(*style) + " " : "") + "block"};
    return {.value = std::move(chosen)};
}

// The blocks that remove takes out of the library at `path`, read in the session and closed
// again before the rewrite opens it; or why there are none.
Result<std::vector<library::ChosenBlock>> chooseBlocks(Session& session, std::string_view path,
                                                       std::string_view font,
                                                       std::optional<uint8_t> size,
                                                       std::optional<uint8_t> style) {
    const Result<OpenLibrary> opened = openForReading(session, path);
    if (!opened.ok()) return {.why = opened.why};
    library::Library& lib = session.library();
    const dos::Handle handle = opened.value.handle();
    const dos::Result<dos::FileStamp> listed = session.dos().stamp(handle);
    const library::Result<> read = listed.ok()
                                       ? library::readDirectory(lib, handle)
                                       : library::failure(library::Status::NotRead, listed.error);
    if (read.status == library::Status::NoFonts) return {.why = std::string(library::kNoFontsText)};
    if (!read.ok()) return {.why = resultWords(read)};
    Result<std::vector<library::ChosenBlock>> chosen =
        blocksOf(lib, handle, font, size, style, listed.value);
    library::releaseDirectory(lib);
    return chosen;
}

}  // namespace

int addCommand(Run& run, const Arguments& arguments) {
    if (const std::optional<std::string_view> manifest = arguments.value("--batch"))
        return addBatch(run, arguments.operands[0], *manifest);
    const std::string_view path = arguments.operands[0], sourcePath = arguments.operands[1];
    const Result<ManifestEntry> entry = entryOf(arguments, sourcePath);
    if (!entry.ok()) return run.usageError(*entry.why);

    std::unique_ptr<Session> session = run.sessionFor(path);
    if (!session) return kFailure;
    dos::Dos& d = session->dos();
    library::Library& lib = session->library();
    // Made before the source is opened, so that the source closes before the store lets the
    // library and its state go.
    library::BatchStore store(lib);
    // The source is only read: one that cannot be had ends the add before the library is
    // touched.
    const library::Result<OpenSource> source = openSource(*session, sourcePath);
    if (source.status == library::Status::NotFound)
        return refuse(run, sourcePath, library::kFontFileNotFound);
    if (!source.ok()) return tellResult(run, path, source.as());

    // Every refusal comes before any block is copied.
    if (const library::Result<> loaded = store.begin(); !loaded.ok())
        return tellResult(run, path, loaded);
    const library::Answers answers = answersOf(entry.value, lib.state.header);
    if (const library::Message refusal = refusalOf(lib.state, answers);
        refusal != library::kNoMessage)
        return refuse(run, path, refusal);
    if (const library::Result<std::optional<uint32_t>> placed =
            placeEntry(store, lib.state, entry.value, answers, source.value.length, 0);
        !placed.ok())
        return tellResult(run, path, placed.as());
    // A read of the source that fails names the source, not the library.
    bool unread = false;
    const library::Result<> written = store.write([&](uint32_t, uint32_t, dos::Handle out) {
        library::Result<> copied = copySource(d, source.value, out);
        unread = copied.status == library::Status::NotRead;
        return copied;
    });
    return tellResult(run, unread ? sourcePath : path, written);
}

int removeCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    const std::string_view font = *arguments.value("--font");  // the reader asks for it
    // Without --size every block of the font goes; --style all takes every style of the size.
    const Result<std::optional<uint8_t>> size = sizeOption(arguments);
    if (!size.ok()) return run.usageError(*size.why);
    std::optional<uint8_t> style;
    if (const std::string_view styleText = arguments.value("--style").value_or("normal");
        size.value && styleText != "all") {
        style = styleIndexOf(styleText);
        if (!style) return run.usageError(std::string(kStyleFault) + ", or all");
    }

    std::unique_ptr<Session> session = run.sessionFor(path);
    if (!session) return kFailure;
    const Result<std::vector<library::ChosenBlock>> chosen =
        chooseBlocks(*session, path, font, size.value, style);
    if (!chosen.ok()) return run.fail(path, *chosen.why);
    return tellResult(run, path, library::removeChosen(session->library(), chosen.value));
}

int removeAllCommand(Run& run, const Arguments& arguments) {
    const std::string_view path = arguments.operands[0];
    std::unique_ptr<Session> session = run.sessionFor(path);
    if (!session) return kFailure;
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
