// Web Audio side of the browser host (filled in by the music module).
mergeInto(LibraryManager.library, {});
