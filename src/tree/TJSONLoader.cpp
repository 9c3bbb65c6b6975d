#include "tree/TJSONLoader.h"

#include "jobs/TCustomThreadJob.h"
#include "jobs/TJobRunner.h"
#include "jobs/TProcessorCount.h"
#include "messages/TProgressSink.h"
#include "tree/TLoaderHost.h"
#include "tree/TNodeStore.h"
#include "tree/TStoreParser.h"
#include "tree/TValueText.h"
#include "json/TJSONcustomlist.h"
#include "json/TJSONnumber.h"
#include "json/TJSONobjectmethod.h"
#include "json/TJSONstreamed.h"
#include "json/TPageMemory.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The tree a load replaced is freed on a thread of its own when it is large: giving back the
// memory of a 100 MB document takes some 50 ms, which the new document would otherwise wait
// for before it shows. One such thread at a time, and every load first waits for the one
// before it, so a load never holds the memory of more trees than it did.
struct TPendingRelease {
    std::mutex Lock;
    std::condition_variable Done;
    bool Running = false;
    pid_t Process = 0; // that started the running release
};

// Below this, a thread costs more than freeing the tree where it is.
constexpr std::size_t kReleaseAsideFrom = std::size_t{4} << 20;

// A text this small is parsed on the thread that loads it: handing it to a worker and back
// costs more than the parse of a small one (a sleeping thread takes tens of microseconds to
// wake, and every page unmapped after two threads touched it costs the other processor's
// flush), and a wait of a few milliseconds needs no events handled meanwhile.
constexpr std::size_t kParseHereBelow = std::size_t{4} << 20;

bool IsSmallFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::size_t>(info.st_size) < kParseHereBelow;
}

// A text this large is faulted in and read by a few threads at once, a piece at a time, each
// taking the next piece: both steps scale with the processors, and on one thread they took a
// sixth of a 10 MB load. Pieces are small, so that a helper that starts late or is held up
// leaves the others little to wait for.
constexpr std::size_t kReadTogetherFrom = std::size_t{4} << 20;
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr std::size_t kMostReadHelpers = 3; // more gained nothing: the copies wait on memory

// Reads the `size` bytes of the regular file `fd` into `data` (fresh pages, the whole range
// mapped) as TJSONstreamed::ReadFile does: the bytes read, fewer when the file ended sooner;
// std::system_error with the path when a read fails. Every page is faulted in before the read
// that fills it: that costs a third less than letting the copy fault them in one at a time.
std::size_t ReadText(int fd, char* data, std::size_t size, const std::string& path) {
    const auto processors = static_cast<std::size_t>(std::max(GetNumberOfProcessors(), 1));
    const std::size_t helpers =
        size < kReadTogetherFrom ? 0 : std::min(kMostReadHelpers, processors - 1);
    if (helpers == 0) {
        // The second half is faulted in on another thread while this one faults in the first.
        const std::size_t half = size < 2 * TPageMemory::kHugePage ? size : size / 2;
        TPageMemory::PopulateAhead(data + half, size - half);
        TPageMemory::Populate(data, half);
        return TJSONstreamed::ReadFile(fd, data, size, path);
    }
    struct TPiece {
        std::size_t Got = 0;
        int Error = 0;
    };
    struct TRead {
        int Fd;
        char* Data;
        std::size_t Size;
        std::vector<TPiece> Pieces;
        std::atomic<std::size_t> Next{0};

        void Work() noexcept {
            for (std::size_t i = 0;
                 (i = Next.fetch_add(1, std::memory_order_relaxed)) < Pieces.size();) {
                const std::size_t from = i * kReadPiece;
                const std::size_t length = std::min(kReadPiece, Size - from);
                TPiece& piece = Pieces[i];
                TPageMemory::Populate(Data + from, length);
                while (piece.Got < length) {
                    const ssize_t got = pread(Fd, Data + from + piece.Got, length - piece.Got,
                                              static_cast<off_t>(from + piece.Got));
                    if (got < 0 && errno == EINTR) {
                        continue;
                    }
                    if (got <= 0) {
                        piece.Error = got < 0 ? errno : 0;
                        break;
                    }
                    piece.Got += static_cast<std::size_t>(got);
                }
            }
        }
    } read{fd, data, size, std::vector<TPiece>((size + kReadPiece - 1) / kReadPiece), {}};
    // The helpers' stacks are the loader's own, little and given back after them: stacks the
    // C library makes stay with the process (for the next thread), and the usual 8 MiB would
    // take room from the text under an address-space limit.
    constexpr std::size_t kStack = std::size_t{64} << 10;
    void* const stacks = mmap(nullptr, helpers * kStack, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    pthread_t threads[kMostReadHelpers];
    std::size_t started = 0;
    pthread_attr_t attributes;
    if (stacks != MAP_FAILED && pthread_attr_init(&attributes) == 0) {
        const auto body = [](void* it) -> void* {
            static_cast<TRead*>(it)->Work();
            return nullptr;
        };
        // What no helper could be started for is read here.
        while (started < helpers &&
               pthread_attr_setstack(&attributes, static_cast<char*>(stacks) + started * kStack,
                                     kStack) == 0 &&
               pthread_create(&threads[started], &attributes, body, &read) == 0) {
            ++started;
        }
        pthread_attr_destroy(&attributes);
    }
    read.Work();
    for (std::size_t i = 0; i < started; ++i) {
        pthread_join(threads[i], nullptr);
    }
    if (stacks != MAP_FAILED) {
        munmap(stacks, helpers * kStack);
    }
    // The text ends where the first piece came up short, as one read from the start would end.
    std::size_t got = 0;
    for (std::size_t i = 0; i < read.Pieces.size(); ++i) {
        const TPiece& piece = read.Pieces[i];
        if (piece.Error) {
            throw std::system_error(piece.Error, std::generic_category(), path);
        }
        got += piece.Got;
        if (piece.Got < std::min(kReadPiece, size - i * kReadPiece)) {
            break;
        }
    }
    return got;
}

// Never destroyed: a release may still be running while the program ends.
TPendingRelease& Pending() {
    static TPendingRelease* const pending = new TPendingRelease;
    return *pending;
}

void WaitForRelease() noexcept {
    TPendingRelease& pending = Pending();
    std::unique_lock lock(pending.Lock);
    if (pending.Running && pending.Process != getpid()) {
        // A forked child has none of its parent's threads: nothing to wait for. (A fork does not
        // wait for the release either: the memory it gives back may be held by another fork
        // handler across the fork.)
        pending.Running = false;
    }
    pending.Done.wait(lock, [&] { return !pending.Running; });
}

void Release(std::unique_ptr<TNodeStore> tree) {
    if (!tree || tree->MemoryUsage() < kReleaseAsideFrom) {
        return; // freed here
    }
    WaitForRelease();
    TPendingRelease& pending = Pending();
    {
        const std::lock_guard guard(pending.Lock);
        pending.Running = true;
        pending.Process = getpid();
    }
    try {
        std::thread([owned = std::move(tree), &pending]() mutable {
            owned.reset();
            {
                const std::lock_guard guard(pending.Lock);
                pending.Running = false;
            }
            pending.Done.notify_all();
        }).detach();
    } catch (const std::exception&) {
        // No thread to be had: the tree went here, with the function that was to free it.
        const std::lock_guard guard(pending.Lock);
        pending.Running = false;
    }
}

} // namespace

TJSONLoader::TJSONLoader(const std::string& fileName, TLoaderHost* host)
    : FHost(host ? host : &TLoaderHost::Default()), FFileName(fileName) {
    WaitForRelease();
    std::unique_ptr<TProgressSink> wait = TProgressSink::Create();
    wait->Init(FHost->Translate("Analyzing..."));
    wait->Continue(false);
    FJobRunner = std::make_unique<TJobRunner>(std::string(), true);
    if (!FFileName.empty()) {
        std::string path = FFileName;
        if (IsSmallFile(path)) {
            TCustomThreadJob job;
            job.Param = &path;
            ParseFile(job);
        } else {
            FJobRunner->DoJobs({&path}, true, [this](TCustomThreadJob& job) { ParseFile(job); });
        }
    } else {
        std::string text;
        try {
            if (!FHost->ClipboardText(text)) {
                text.clear();
            }
        } catch (const std::bad_alloc&) {
            text.clear();
            FError.Set(TJSONErrorKind::OutOfMemory, 0);
        }
        if (!FError && text.size() < kParseHereBelow) {
            TCustomThreadJob job;
            job.Param = &text;
            ParseClipboard(job);
        } else if (!FError) {
            FJobRunner->DoJobs({&text}, true,
                               [this](TCustomThreadJob& job) { ParseClipboard(job); });
        }
    }
    // The message is made here, on the thread that may translate.
    Explain();
    // `wait` closes the please-wait window when it goes, on every path.
}

TJSONLoader::TJSONLoader(TStartTag, const std::string& fileName)
    : FHost(&TLoaderHost::Default()), FFileName(fileName) {}

std::unique_ptr<TJSONLoader> TJSONLoader::StartParse(const std::string& fileName) {
    struct stat info;
    if (fileName.empty() || stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    WaitForRelease();
    try {
        std::unique_ptr<TJSONLoader> loader(new TJSONLoader(TStartTag{}, fileName));
        // The body of the constructor's own parse job: whatever it leaves is taken as it is.
        loader->FStartedParse = std::thread([self = loader.get()] {
            TCustomThreadJob job;
            job.Param = &self->FFileName;
            self->ParseFile(job);
        });
        return loader;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TJSONLoader::WaitForText() {
    if (FStartedParse.joinable()) {
        FTextRead.wait(false);
    }
}

void TJSONLoader::FinishParse(TLoaderHost* host) {
    FHost = host ? host : &TLoaderHost::Default();
    std::unique_ptr<TProgressSink> wait = TProgressSink::Create();
    wait->Init(FHost->Translate("Analyzing..."));
    wait->Continue(false);
    FJobRunner = std::make_unique<TJobRunner>(std::string(), true);
    if (FStartedParse.joinable()) {
        // Waited for on a worker, so that the please-wait window lives as during a parse of
        // the loader's own.
        FJobRunner->DoJobs({&FStartedParse}, true, [](TCustomThreadJob& job) {
            static_cast<std::thread*>(job.Param)->join();
        });
    }
    Explain();
}

TJSONLoader::~TJSONLoader() {
    if (FStartedParse.joinable()) {
        FStartedParse.join();
    }
    FJobRunner.reset();
    FTree.reset();
}

// The text of a file, in memory of its own, given back in whole huge pages behind the parse:
// the tree grows while the text goes, so a load holds little more than the larger of the two.
class TJSONLoader::TFileText : public TStoreParser::TProgress {
public:
    // Takes `fd` over.
    TFileText(int fd, std::size_t size, const std::string& path) : FFd(fd) {
        if (size == 0) {
            return;
        }
        if (size < kSmallText) {
            ReadSmall(size, path);
            return;
        }
        FData = static_cast<char*>(TPageMemory::MapUninitialised(size, true));
        if (!FData) {
            close(FFd);
            throw std::bad_alloc();
        }
        FMapped = size;
        try {
            FSize = ReadText(fd, FData, size, path);
        } catch (...) {
            TPageMemory::Unmap(FData, FMapped);
            close(FFd);
            throw;
        }
    }
    ~TFileText() override {
        if (FCommitted) {
            TPageMemory::Release(FData, kSmallText, FCommitted);
        } else {
            TPageMemory::Unmap(FData + FReleased, FMapped - FReleased);
        }
        close(FFd);
    }
    TFileText(const TFileText&) = delete;
    TFileText& operator=(const TFileText&) = delete;

    std::string_view Text() const noexcept { return {FData, FSize}; }

    void Behind(const char* behind) noexcept override {
        // The text starts at a huge-page boundary when it is that large.
        const auto done = static_cast<std::size_t>(behind - FData) & ~(TPageMemory::kHugePage - 1);
        if (done <= FReleased) {
            return;
        }
        // Where a fault would lie can no longer be counted from the start: count up to here.
        FPlace.Skip(Text(), done);
        TPageMemory::Unmap(FData + FReleased, done - FReleased);
        FReleased = done;
    }
    // Locate, for a text that may be partly gone.
    void Locate(TJSONParseError& error) const noexcept { FPlace.Locate(error, Text()); }

private:
    // A text below a huge page lies in a range of this size, which the next load of a small
    // file takes again with its pages still in place (none is given back behind the parse).
    static constexpr std::size_t kSmallText = TPageMemory::kHugePage;

    void ReadSmall(std::size_t size, const std::string& path) {
        const std::size_t pages = (size + 4095) & ~std::size_t{4095};
        std::size_t ready = 0;
        FData = static_cast<char*>(TPageMemory::Reserve(kSmallText, ready));
        if (!FData ||
            (ready < pages && !TPageMemory::Commit(FData + ready, pages - ready, false))) {
            TPageMemory::Release(FData, kSmallText, ready);
            close(FFd);
            throw std::bad_alloc();
        }
        FCommitted = ready < pages ? pages : ready;
        try {
            FSize = TJSONstreamed::ReadFile(FFd, FData, size, path);
        } catch (...) {
            TPageMemory::Release(FData, kSmallText, FCommitted);
            close(FFd);
            throw;
        }
    }

    int FFd;
    char* FData = nullptr;
    std::size_t FCommitted = 0; // of a small text's range
    std::size_t FMapped = 0;
    std::size_t FSize = 0;
    std::size_t FReleased = 0; // bytes at the start given back
    TJSONParseError::TLocator FPlace;
};

void TJSONLoader::ParseText(std::string_view text, TFileText* input) {
    FError = TJSONParseError{};
    FTree.reset();
    FParsed = false;
    if (text.empty()) {
        FError.Set(TJSONErrorKind::Empty, 0);
        FError.Locate(text);
        return;
    }
    try {
        auto tree = std::make_unique<TNodeStore>();
        if (TStoreParser::Parse(text.data(), text.data() + text.size(), *tree, FError, input)) {
            FTree = std::move(tree);
            FParsed = true;
            return;
        }
        if (input) {
            input->Locate(FError);
        } else {
            FError.Locate(text);
        }
    } catch (const std::bad_alloc&) {
        FError = TJSONParseError{};
        FError.Set(TJSONErrorKind::OutOfMemory, 0);
    } catch (const std::length_error&) {
        // More than a tree holds: raised again where the tree would take its place.
        FBuildError = std::current_exception();
        FParsed = true;
    }
}

void TJSONLoader::ParseFile(TCustomThreadJob& job) {
    const std::string& path = *static_cast<const std::string*>(job.Param);
    // WaitForText waits for this, however the read ends.
    struct TTextRead {
        std::atomic<bool>& Read;
        void Tell() noexcept {
            Read.store(true);
            Read.notify_all();
        }
        ~TTextRead() { Tell(); }
    } textRead{FTextRead};
    try {
        FError = TJSONParseError{};
        std::size_t size = 0;
        const int fd = TJSONstreamed::OpenFile(path, size);
        if (fd < 0) {
            // No file there, or a folder.
            struct stat info;
            FSystemError =
                stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : ENOENT;
            return;
        }
        TFileText text(fd, size, path);
        textRead.Tell();
        // The text's pages given back behind the parse go to the growing tree, already faulted
        // in: moving them costs a fraction of what the kernel spends on a fresh page.
        const TPageMemory::TReuse reuse;
        ParseText(text.Text(), &text);
        return;
    } catch (const std::bad_alloc&) {
        FError.Set(TJSONErrorKind::OutOfMemory, 0);
    } catch (const TJSONstreamed::ENotRegularFile&) {
        FNotRegular = true;
    } catch (const std::system_error& error) {
        FSystemError = error.code().value();
    } catch (...) {
        FSystemError = EIO;
    }
    FTree.reset();
    FParsed = false;
}

void TJSONLoader::ParseClipboard(TCustomThreadJob& job) {
    ParseText(*static_cast<const std::string*>(job.Param), nullptr);
}

void TJSONLoader::Explain() {
    FFailure.clear();
    if (FParsed) {
        return;
    }
    const std::string source = FFileName.empty() ? FHost->Translate(kClipboard) : FFileName;
    if (FError.Kind == TJSONErrorKind::OutOfMemory) {
        FFailure = TLoaderHost::FormatTexts(FHost->Translate(kNoMemory), source);
        return;
    }
    FFailure = FHost->Translate(kInvalid);
    std::string detail;
    if (FNotRegular) {
        detail = TLoaderHost::FormatTexts(FHost->Translate(kCannotOpen), source,
                                          FHost->Translate(kNotRegular));
    } else if (FSystemError) {
        detail = TLoaderHost::FormatTexts(FHost->Translate(kCannotOpen), source,
                                          std::generic_category().message(FSystemError));
    } else if (FError) {
        detail =
            FError.Describe([this](std::string_view english) { return FHost->Translate(english); });
    }
    if (!detail.empty()) {
        FFailure += '\n';
        FFailure += detail;
    }
}

void TJSONLoader::BuildTree(TNodeStore* tree) {
    // Without a loaded tree (nothing parsed, or already built once) the tree keeps its content.
    if (!tree || (!FTree && !FBuildError)) {
        return;
    }
    {
        tree->BeginUpdate();
        std::unique_ptr<TProgressSink> wait;
        // Closes the window, ends the bracket and frees the controller, in that order, on every
        // path.
        struct TFinally {
            TNodeStore& Tree;
            std::unique_ptr<TProgressSink>& Wait;
            ~TFinally() {
                if (Wait) {
                    Wait->Stop();
                }
                Tree.EndUpdate();
                Wait.reset();
            }
        } finally{*tree, wait};
        wait = TProgressSink::Create();
        wait->Init(FHost->Translate("Building Treeview..."));
        wait->Continue(false);
        if (FBuildError) {
            std::rethrow_exception(std::exchange(FBuildError, nullptr));
        }
        tree->Adopt(*FTree);
    }
    // The old nodes went over to the loader's tree, which nothing else sees.
    Release(std::move(FTree));
    UpdateTotals(*tree);
    if (!FFileName.empty() && FHost->HasRecentList()) {
        AddToRecent();
    }
}

int TJSONLoader::AddNode(TNodeStore& tree, TNodeId parent, const TJSONbase* container) {
    if (!container || (container->Kind() != jsList && container->Kind() != jsObject)) {
        return 0;
    }
    struct TFrame {
        TJSONbase* const* Item;
        TJSONbase* const* End;
        TNodeId Node;
        bool Object;
        bool Wide; // more members than the store remembers names for by place
    };
    constexpr std::ptrdiff_t kNameAhead = 8;
    const auto frameOf = [](const TJSONbase* list, TNodeId node) {
        const auto items = static_cast<const TJSONcustomlist*>(list)->Items();
        return TFrame{items.data(), items.data() + items.size(), node, list->Kind() == jsObject,
                      items.size() > 64};
    };
    std::vector<TFrame> stack;
    stack.reserve(64);
    stack.push_back(frameOf(container, parent));
    TValueText::TNumberText number;
    std::string scratch;
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Item == frame.End) {
            stack.pop_back();
            continue;
        }
        const TJSONbase* item = *frame.Item++;
        if (frame.Object && frame.End - frame.Item > kNameAhead && frame.Wide) {
            // Names of a wide object rarely repeat: each one is a lookup in a table far larger
            // than the caches, so it is asked for a few members ahead.
            if (const TJSONbase* ahead = frame.Item[kNameAhead]) {
                tree.PrefetchName(static_cast<const TJSONobjectmethod*>(ahead)->MemberName());
            }
        }
        TNodeData data;
        const TJSONbase* value = item;
        if (frame.Object && item) {
            const auto* member = static_cast<const TJSONobjectmethod*>(item);
            data.Name = member->MemberName();
            value = member->MemberValue();
        }
        // An empty slot, which only a document built by hand can have, reads as null.
        const TJSONValueKind kind = value ? value->Kind() : jsNull;
        data.Value = TValueText::Of(value, number);
        data.NodeType = kind;
        data.Shown = 1;
        if (kind == jsList || kind == jsObject) {
            const TNodeId node = tree.AppendChild(frame.Node, data);
            if (static_cast<const TJSONcustomlist*>(value)->Count() > 0) {
                stack.push_back(frameOf(value, node)); // `frame` is not used after this
            }
            continue;
        }
        if (kind == jsNumber && !number.Exact) {
            tree.AppendChild(
                frame.Node, data,
                TValueText::OriginalNumber(*static_cast<const TJSONnumber*>(value), scratch));
        } else {
            tree.AppendChild(frame.Node, data);
        }
    }
    return 0;
}

void TJSONLoader::UpdateTotals(const TNodeStore& tree) {
    FHost->SetStatusText(TLoaderHost::kPanelTotal,
                         TLoaderHost::FormatCount(FHost->Translate("Total: %D"), tree.Count()));
    FHost->SetStatusText(
        TLoaderHost::kPanelVisible,
        TLoaderHost::FormatCount(FHost->Translate("Total Visible: %D"), tree.CountOnView()));
}

void TJSONLoader::AddToRecent() {
    FHost->AddToRecent(FFileName);
}
