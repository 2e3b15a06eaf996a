/*
 * Reads a show's bookmarks into seconds_ and writes them back to one of three places, chosen once
 * in open. With tempo_ set they go as rows to the sync keys file, otherwise through document_ as
 * an edit, and with an empty file_ they stay in memory. open must come before save, which relies
 * on that choice.
 */
#include "editor/model/bookmark_store.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "editor/model/time_line.h"
#include "project/fail_with.h"
#include "project/show_file_kind.h"
#include "project/sync_keys_file.h"

bool BookmarkStore::open(const std::string& showFile, std::string* error, std::shared_ptr<ShowDocument> shared)
{
    *this = BookmarkStore{};
    if (showFile.empty())
        return true;
    // A compiled show keeps no bookmarks: for the run only.
    {
        // The first 16 bytes are enough to tell the kind. A file that yields none goes on to the
        // document.
        std::ifstream in(showFile, std::ios::binary);
        char head[16] = {};
        in.read(head, sizeof head);
        if (in.gcount() > 0 && !looksLikeShowText(std::string_view(head, size_t(in.gcount()))))
            return true;
    }
    // Noted before the pointer is moved from; a shared document is taken as already open.
    shared_ = shared != nullptr;
    std::shared_ptr<ShowDocument> document = shared ? std::move(shared) : std::make_shared<ShowDocument>();
    if (!shared_ && !document->open(showFile, error)) {
        shared_ = false;
        return false;
    }
    showFile_ = showFile;
    const ProjectDesc& project = document->project();
    if (project.sync) {
        const SyncTempo tempo{std::bit_cast<float>(project.sync->bpm), project.sync->rowsPerBeat};
        tempo_ = tempo;
        syncFile_ = project.sync->file;
        // Rows count from 0, so the number of rows is the last one plus 1.
        showRows_ = lastShowRow(tempo, project.endTime) + 1;
        file_ = syncKeysPath(showFile, syncFile_).string();
        seconds_ = bookmarkSeconds(tempo, project.sync->keys.bookmarks);
    } else {
        file_ = showFile;
        seconds_.assign(project.bookmarks.begin(), project.bookmarks.end());
        document_ = std::move(document);
    }
    return true;
}

bool BookmarkStore::save(const std::vector<double>& seconds, std::string* error)
{
    // Kept first, so a failed write below still leaves them for the run.
    seconds_ = seconds;
    if (file_.empty())
        return true;
    if (tempo_)
        return saveSyncBookmarks(showFile_, syncFile_, bookmarkRows(*tempo_, seconds), showRows_, error);
    std::vector<float> words(seconds.begin(), seconds.end());
    std::string why;
    if (!document_->apply({SetBookmarks{words}}, &why))
        return failWith(error, file_ + ": " + why);
    if (shared_)
        return true;
    const SaveResult saved = document_->save();
    if (saved.outcome == SaveOutcome::InPlace || saved.outcome == SaveOutcome::Unchanged ||
        saved.outcome == SaveOutcome::Whole)
        return true;
    // Refused or failed: the document goes back to the file's bookmarks, so
    // the next save is made from what the file holds.
    document_->undo();
    return failWith(error, saved.message);
}
