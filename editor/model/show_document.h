// A show file open for editing: its text as read, the show it describes, the
// edits made since (each undone and redone as one step, a drag as one), and
// saving them back into the maker's file.
//
// The text is the document: an edit rewrites the values it changes where they
// stand in the text (the places project/show_text.h finds), and the text is
// read back as the player reads a show file (the reader's checks, then the
// loader's on a trial load, then the page check) before the edit is taken;
// a refused edit says why and leaves the document as it was. So saving writes
// the maker's bytes with only those values changed: every comment, the order
// and the spacing stay. An edit whose new text would not read back to the
// edited show (a link by number to a node that carries no "index", a row
// given as one string whose pages must carry their places) makes the text
// whole from the show (the writer of --export-project), and its save keeps
// the earlier file beside it as FILE.bak.
//
// Saving writes beside the file and renames it over (project/sync_keys_file.h),
// and does not overwrite a file that changed on disk since it was read or
// written here, unless told to keep this version. The .rocket file of a show
// with sync tracks is not written: its keys are not edited here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/show_edit.h"
#include "project/project_description.h"
#include "project/show_text.h"

enum class SaveOutcome {
    Unchanged,      // nothing to write: the file holds the text already
    InPlace,        // the changed values rewritten where they stand
    Whole,          // written whole, the earlier file kept as FILE.bak
    ChangedOnDisk,  // not written: another program changed the file
    Failed,         // not written: the file could not be written
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    std::string message;  // one line, starting with the file's name
};

class ShowDocument {
public:
    // Reads a .vxshow file as the player does (with its .rocket file's keys
    // for a show with sync tracks). False with one line; the document is then
    // as it was.
    bool open(const std::string& path, std::string* error);
    // A document of `text` with no file yet (a show played from the
    // player's own or a packed copy): the same checks; a show with sync
    // tracks is refused, as its keys' file lies beside a show file. Nothing
    // is unsaved until an edit; save() then needs saveAs() first.
    bool openText(std::string text, std::string* error);
    // The file read again, dropping the edits and their history.
    bool reload(std::string* error) { return open(path_, error); }
    bool hasFile() const { return !path_.empty(); }

    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }
    const ProjectDesc& project() const { return project_; }
    // The show compiled, as the player would load the file with the edits.
    const std::vector<uint8_t>& blob() const { return blob_; }
    // A line when the show's .rocket file did not exist when opened, else "".
    const std::string& note() const { return note_; }

    bool apply(const ShowEdit& edit, std::string* why);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();

    // Edits not yet in the file.
    bool unsaved() const { return text_ != fileText_; }
    // `keepMine` writes over a file that changed on disk (the one on disk is
    // then kept as FILE.bak).
    SaveResult save(bool keepMine = false);
    // The document written to a new file `path`, which is its file from
    // then on; a file already there is not overwritten (ChangedOnDisk).
    SaveResult saveAs(const std::string& path);

    // Whether `fileBytes` (the file as a watch reads it after a change) are
    // what this document last read or wrote: its own save, not another
    // program's change.
    bool isOwnSave(std::string_view fileBytes) const { return fileBytes == fileText_; }

private:
    // One step of the history: the text's bytes [at, at + inserted) were
    // `removed`, and the text's origin before and after.
    struct Step {
        size_t at = 0;
        std::string removed;
        std::string inserted;
        int baseBefore = 0;
        int baseAfter = 0;
        ShowEdit edit;
    };

    // The show of `text`, checked as the player checks a show file.
    bool readText(const std::string& text, ProjectDesc& project, std::vector<uint8_t>& blob,
                  ShowTextPlaces& places, std::string* why) const;
    void take(std::string text, ProjectDesc project, std::vector<uint8_t> blob, ShowTextPlaces places);
    bool step(const Step& s, bool back);
    // Takes the checked show of `bytes` as the document, read from `path`.
    bool start(std::string bytes, const std::string& path, ProjectDesc project, std::string note, std::string* error);

    std::string path_;
    std::string fileText_;  // the file as last read or written here
    std::string text_;
    ProjectDesc project_;
    std::vector<uint8_t> blob_;
    ShowTextPlaces places_;
    std::string note_;
    // Where the text comes from: the file's own bytes with values rewritten
    // keep its origin; a text made whole gets a new one. A save in place
    // needs the text of the file's origin.
    int base_ = 0;
    int fileBase_ = 0;
    int nextBase_ = 1;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};
