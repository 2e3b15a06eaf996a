/*
 * Holds a show's text together with the project, compiled blob and value places derived from it,
 * and changes all four only as one. apply builds and checks a new text on copies, records the
 * differing bytes as a Step and hands the result to take; undo and redo replay a Step through the
 * same checks. fileText_ remembers the bytes last exchanged with the file, and save compares the
 * disk with it. The base numbers tell whether text and file share an origin, which decides if a
 * save keeps a backup.
 */
#include "editor/model/show_document.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "project/blob_writer.h"
#include "project/fail_with.h"
#include "project/loader.h"
#include "project/page_rests.h"
#include "project/show_file_kind.h"
#include "project/show_source.h"
#include "platform/file_replace.h"
#include "project/sync_keys_file.h"

namespace {

bool readFile(const std::string& path, std::string& bytes)
{
    // Binary, because value places and the comparisons with the disk count exact bytes, line
    // endings included.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The loader's checks and the page check, as every show file passes them
// before a mode gets it (project/show_trial.h), on the show's compiled form.
bool compile(const ProjectDesc& project, std::vector<uint8_t>& blob, std::string* why)
{
    if (!writeProjectBlob(project, blob, nullptr, why) || !checkProjectBlob(blob, why))
        return false;
    const std::string rests = pageRestProblem(blob);
    return rests.empty() || failWith(why, rests);
}

// The text with each value of `rewrites` written in its place. False when two
// would overlap (an edit naming one value twice).
bool rewritten(const std::string& text, const ShowTextPlaces& places, const std::vector<Rewrite>& rewrites,
               std::string& out)
{
    std::vector<std::pair<TextSpan, const std::string*>> spans;
    for (const Rewrite& r : rewrites)
        spans.emplace_back(places.at(r.path), &r.text);
    // Places are offsets into the old text, so one pass from front to back needs no shifting. In
    // "a=1 b=2", writing 10 and 5 over the values gives "a=10 b=5".
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
    out.clear();
    size_t from = 0;
    for (const auto& [span, value] : spans) {
        // In sorted order, a span that begins before the previous one ended overlaps it.
        if (span.begin < from)
            return false;
        out.append(text, from, span.begin - from);
        out += *value;
        from = span.end;
    }
    out.append(text, from);
    return true;
}

// The two shows alike in all the text says of them (the writer's text is
// the show's whole readable form).
bool sameShow(const ProjectDesc& a, const ProjectDesc& b)
{
    return writeShowText(a) == writeShowText(b);
}

}  // namespace

bool ShowDocument::open(const std::string& path, std::string* error)
{
    std::string bytes;
    if (!readFile(path, bytes))
        return failWith(error, path + ": cannot be read");
    if (!looksLikeShowText(bytes))
        return failWith(error, path + ": is no .vxshow text (a compiled show is not edited)");
    ProjectDesc project;
    std::string note;
    // Everything is read into locals, so a failure leaves the open document alone.
    if (!readShowSource(bytes, path, project, error, &note))
        return false;
    return start(std::move(bytes), path, std::move(project), std::move(note), error);
}

bool ShowDocument::openText(std::string text, std::string* error)
{
    ProjectDesc project;
    std::string why;
    if (!readShowText(text, project, &why))
        return failWith(error, "the show's text: " + why);
    if (project.sync)
        return failWith(error, "a show with sync tracks is edited from its file (--project FILE), beside which its "
                               "keys lie");
    return start(std::move(text), "", std::move(project), "", error);
}

bool ShowDocument::start(std::string bytes, const std::string& path, ProjectDesc project, std::string note,
                         std::string* error)
{
    const std::string name = path.empty() ? "the show's text" : path;
    std::string why;
    std::vector<uint8_t> blob;
    // All that can fail comes before the first member is set.
    if (!compile(project, blob, &why))
        return failWith(error, name + ": " + why);
    ShowTextPlaces places;
    if (!findShowTextPlaces(bytes, places))
        return failWith(error, name + ": the places of its values cannot be found");
    path_ = path;
    // Copied before bytes is moved into take; with text and file text equal, nothing counts as
    // unsaved.
    fileText_ = bytes;
    note_ = std::move(note);
    take(std::move(bytes), std::move(project), std::move(blob), std::move(places));
    base_ = fileBase_ = 0;
    nextBase_ = 1;
    undo_.clear();
    redo_.clear();
    return true;
}

bool ShowDocument::readText(const std::string& text, ProjectDesc& project, std::vector<uint8_t>& blob,
                            ShowTextPlaces& places, std::string* why) const
{
    if (!readShowText(text, project, why))
        return false;
    // The keys are the .rocket file's, which no edit changes.
    if (project.sync && project_.sync)
        project.sync->keys = project_.sync->keys;
    if (!compile(project, blob, why))
        return false;
    return findShowTextPlaces(text, places) || failWith(why, "the places of the text's values cannot be found");
}

// The four belong together: the places are offsets into this very text, and the blob is compiled
// from this very project.
void ShowDocument::take(std::string text, ProjectDesc project, std::vector<uint8_t> blob, ShowTextPlaces places)
{
    text_ = std::move(text);
    project_ = std::move(project);
    blob_ = std::move(blob);
    places_ = std::move(places);
}

// Turns an edit into a new text, checks it and only then takes it. The members change after the
// last check, so a refused edit leaves text, show and history as they were.
bool ShowDocument::apply(const ShowEdit& edit, std::string* why)
{
    ProjectDesc edited = project_;
    std::optional<std::vector<Rewrite>> rewrites;
    if (!applyEdit(edit, edited, text_, places_, rewrites, why))
        return false;

    // In place when the file's text with the values rewritten reads back to
    // the edited show; else whole from the show.
    std::string text, refusal;
    ProjectDesc read;
    bool inPlace = false;
    if (rewrites && rewritten(text_, places_, *rewrites, text)) {
        // Reading back is not enough: the show read must also equal the edited one, or the
        // rewriting missed something.
        inPlace = readShowText(text, read, &refusal) && sameShow(read, edited);
    }
    if (!inPlace) {
        std::string whole = writeShowText(edited), wholeWhy;
        if (!readShowText(whole, read, &wholeWhy))
            // The file's own text says it best, where it got that far.
            return failWith(why, refusal.empty() ? wholeWhy : refusal);
        text = std::move(whole);
    }
    // The show text does not hold the keys, so they are carried over from the current show before
    // compiling.
    if (read.sync && project_.sync)
        read.sync->keys = project_.sync->keys;
    std::vector<uint8_t> blob;
    ShowTextPlaces places;
    if (!compile(read, blob, why))
        return false;
    if (!findShowTextPlaces(text, places))
        return failWith(why, "the places of the text's values cannot be found");

    // The step is the bytes that differ; a drag's next edit joins the step
    // its first one made, from the text before that.
    const auto differ = [](const std::string& before, const std::string& after) {
        // Cuts the common start and end off both texts. From "bpm 120" to "bpm 140" the head is 5
        // and the tail 1, so the step is "2" replaced by "4" at 5.
        size_t head = 0;
        const size_t shorter = std::min(before.size(), after.size());
        while (head < shorter && before[head] == after[head])
            ++head;
        size_t tail = 0;
        // Limited to what the head left over, so that the two never overlap: "aa" to "aaa" has
        // head 2, tail 0 and inserts one "a".
        while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        Step s;
        s.at = head;
        s.removed = before.substr(head, before.size() - head - tail);
        s.inserted = after.substr(head, after.size() - head - tail);
        return s;
    };
    Step s;
    // An edit in place keeps the text's origin; a text written whole gets a number not used since
    // the document was opened.
    const int baseAfter = inPlace ? base_ : nextBase_++;
    // A drag number of 0 never joins. Going from 1 through 2 to 3 in one drag leaves a single step
    // from 1 to 3, so one undo returns to 1.
    if (edit.drag != 0 && !undo_.empty() && undo_.back().edit.drag == edit.drag &&
        sameTarget(undo_.back().edit, edit)) {
        // Copied, because pop_back destroys the original.
        const Step top = undo_.back();
        undo_.pop_back();
        std::string before = text_;
        before.replace(top.at, top.inserted.size(), top.removed);
        s = differ(before, text);
        s.baseBefore = top.baseBefore;
    } else {
        s = differ(text_, text);
        s.baseBefore = base_;
    }
    s.baseAfter = baseAfter;
    s.edit = edit;
    undo_.push_back(std::move(s));
    // Undone steps were recorded against a text that this edit has replaced.
    redo_.clear();
    take(std::move(text), std::move(read), std::move(blob), std::move(places));
    base_ = baseAfter;
    return true;
}

// The offset fits only the text right after the step (going back) or right before it (going
// forward), so steps must be replayed in stack order. On failure nothing is changed.
bool ShowDocument::step(const Step& s, bool back)
{
    std::string text = text_;
    if (back)
        text.replace(s.at, s.inserted.size(), s.removed);
    else
        text.replace(s.at, s.removed.size(), s.inserted);
    ProjectDesc project;
    std::vector<uint8_t> blob;
    ShowTextPlaces places;
    std::string why;
    // The text of every step passed the checks when it was made.
    if (!readText(text, project, blob, places, &why))
        return false;
    take(std::move(text), std::move(project), std::move(blob), std::move(places));
    base_ = back ? s.baseBefore : s.baseAfter;
    return true;
}

bool ShowDocument::undo()
{
    if (undo_.empty() || !step(undo_.back(), true))
        return false;
    // Moved between the stacks only after step succeeded, so a failed undo can be tried again.
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return true;
}

bool ShowDocument::redo()
{
    if (redo_.empty() || !step(redo_.back(), false))
        return false;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return true;
}

SaveResult ShowDocument::saveAs(const std::string& path)
{
    if (path.empty())
        return {SaveOutcome::Failed, "no file name given: not saved"};
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return {SaveOutcome::ChangedOnDisk, path + ": a file is there already: not saved (choose another name)"};
    std::string error;
    if (!replaceFile(path, text_, &error))
        return {SaveOutcome::Failed, error};
    // Reached only after the write succeeded; the history stays, so edits can still be undone
    // under the new name.
    path_ = path;
    fileText_ = text_;
    fileBase_ = base_;
    return {SaveOutcome::Whole, path + ": saved"};
}

SaveResult ShowDocument::save(bool keepMine)
{
    if (path_.empty())
        return {SaveOutcome::Failed, "the show has no file yet: save it under a name first"};
    std::string disk;
    const bool present = readFile(path_, disk);
    // A missing file counts as changed, so it is written again only with keepMine.
    const bool changed = !present || disk != fileText_;
    if (changed && !keepMine)
        return {SaveOutcome::ChangedOnDisk,
                path_ + (present ? ": changed on disk since it was read" : ": is gone from disk since it was read") +
                    ": not saved (reload it, or keep this version)"};
    // Also covers a file that another program brought to exactly this text: it is adopted as the
    // file's state and no backup is made.
    if (present && disk == text_) {
        fileText_ = text_;
        fileBase_ = base_;
        return {SaveOutcome::Unchanged, path_ + ": nothing to save"};
    }
    // Over another program's file, or with an edit not written in place,
    // the file on disk is kept.
    const bool whole = changed || base_ != fileBase_;
    const std::string bak = path_ + ".bak";
    std::string error;
    // The backup comes first: if it fails, the file itself has not been touched.
    if (whole && present && !replaceFile(bak, disk, &error))
        return {SaveOutcome::Failed, error + ": not saved"};
    if (!replaceFile(path_, text_, &error))
        return {SaveOutcome::Failed, error};
    // Updated only once the file is written, so after a failure the edits still count as unsaved.
    fileText_ = text_;
    fileBase_ = base_;
    if (!whole)
        return {SaveOutcome::InPlace, path_ + ": saved"};
    if (!present)
        return {SaveOutcome::Whole, path_ + ": written whole, in place of the file that was gone"};
    return {SaveOutcome::Whole, path_ + (changed ? ": written over the file changed on disk, which is kept as "
                                                 : ": written whole (an edit could not be written in place); the "
                                                   "earlier file is kept as ") +
                                    bak};
}
