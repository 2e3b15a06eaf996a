// Where a show's time line bookmarks live, read and saved: a show with sync
// tracks keeps them in its .rocket file as rows (the sync editors show them
// too; project/sync_keys_file.h), any other show in its show file's
// "bookmarks" section, saved in place through a show document of its own
// (every other byte of the maker's file kept), or, given the editor's
// document, as an edit of it that its save writes with the others. A show
// without a file (the invitation, a packed show) or from a compiled one
// keeps them for the run only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/show_document.h"
#include "sync/sync_timeline.h"

class BookmarkStore {
public:
    // `showFile` "" for a show without a file. False with one line when the
    // file cannot be read; the store then keeps bookmarks for the run only.
    // `shared`, when given, is the editor's document of that file.
    bool open(const std::string& showFile, std::string* error, std::shared_ptr<ShowDocument> shared = nullptr);

    // In show seconds, in order.
    const std::vector<double>& seconds() const { return seconds_; }
    // The show's tempo when it has sync tracks.
    const std::optional<SyncTempo>& tempo() const { return tempo_; }
    // "" for the run only, else the file they are saved into.
    const std::string& file() const { return file_; }

    // Writes them where the show keeps them (into the shared document: its
    // save writes them). False with one line (the bookmarks are kept for the
    // run all the same).
    bool save(const std::vector<double>& seconds, std::string* error);

private:
    std::string showFile_;
    std::string file_;
    std::optional<SyncTempo> tempo_;
    std::string syncFile_;
    uint32_t showRows_ = 0;
    std::shared_ptr<ShowDocument> document_;
    bool shared_ = false;
    std::vector<double> seconds_;
};
