// What the live show's tools (app/live_tool.h) share, handed to each of them
// as one object: the session (and through it the graph and the sync tracks),
// the music and the way to move it, the screen, the show that was chosen and
// the shader folder, the editor's show document and the one selection every
// panel follows. The live host fills it before the frame loop; the tools
// read and write it on the main thread only. A pointer left null is a thing
// this run has not got (tests fill only what they use).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "render/screen.h"
#include "show/show_session.h"
#include "sync/sync_timeline.h"

class MusicPlayer;
class ShaderFolder;
class ShowDocument;

// Picture and music together: the keys, a sync editor and the editor's
// time line all move the show through this, so each sees the others' moves.
class ShowTransport {
public:
    virtual ~ShowTransport() = default;
    virtual bool paused() const = 0;
    // `tag` names who asked, for --verbose's line ("KEYS", "SYNC", "EDITOR").
    virtual void setPaused(bool paused, const char* tag) = 0;
    // The music to `seconds` of show time (clamped to [0, the show's last
    // frame]); the picture follows it at --av-offset.
    virtual void seekTo(double seconds, const char* tag) = 0;
    // The picture to show `pictureFrame` (a count of the music's frames),
    // unclamped and unsaid: a sync editor's row, which it chose in range.
    virtual void seekToPictureFrame(uint64_t pictureFrame) = 0;
    // The show time of the music now, and of the picture on screen.
    virtual double musicSeconds() const = 0;
    virtual double pictureSeconds() const = 0;
    // Counts each pause, resume and seek made through setPaused and seekTo:
    // a tool that must tell others of a move (the sync link) compares it.
    virtual uint64_t moves() const = 0;
};

// The show this run plays: the compiled project (the embedded invitation, a
// packed show's or --project's), the .vxshow text it was compiled from (""
// for the invitation and a packed show) and the --project file ("" without).
struct ChosenShow {
    std::span<const uint8_t> blob;
    std::string source;
    std::string file;
};

struct LiveContext {
    ShowSession* session = nullptr;
    MusicPlayer* music = nullptr;
    ShowTransport* transport = nullptr;
    Screen screen;
    ChosenShow show;
    // --shader-dir's folder; null: the built-in shaders.
    ShaderFolder* shaders = nullptr;
    bool verbose = false;
    // --watch, --sync: which tools run.
    bool watching = false;

    // The editor's document of the show (editor/model/show_document.h);
    // null while the editor has none.
    ShowDocument* document = nullptr;
    // The node every panel shows; -1 for none.
    int32_t selectedNode = -1;

    // Each unsolved problem of live reload whole (the error panel's text);
    // "" when none.
    std::string reloadProblems;
    // Counts the outside changes of the --project file live reload took (or
    // refused): the editor compares it to learn that the file moved under
    // its document. The player's own save is not one (live reload asks the
    // document, ShowDocument::isOwnSave).
    uint64_t projectFileChanges = 0;

    // --sync: the link's tracks (the show's, or an empty set after a reload
    // of a show without any) and whether an editor is connected.
    std::shared_ptr<SyncTimeline> linkTracks;
    bool syncEditorConnected = false;
};

// The show's tempo and tracks: its own, or (a show reloaded without any)
// the sync link's; null for a show without sync tracks.
inline const SyncTimeline* showTracks(const LiveContext& c)
{
    if (c.session)
        if (const SyncTimeline* t = c.session->syncTimeline().get())
            return t;
    return c.linkTracks.get();
}

// The row of the picture on screen (0 without tracks).
inline double pictureRow(const LiveContext& c)
{
    const SyncTimeline* t = showTracks(c);
    return t && c.transport ? t->tempo.rowAt(c.transport->pictureSeconds()) : 0.0;
}
