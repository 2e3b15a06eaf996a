// Web Audio side of the browser host: the music ("intro.ogg" then
// "loop.ogg" repeating, next to the page) and its position.
//
// The stream position counts frames at 44100 per second from the start of
// the intro, on through the loop's repeats, like the native player's played
// frames; each file's samples play at that rate whatever rate it records.
// Playing from position P schedules the intro from P (when P lies in
// it) and, sample-exactly after it, the loop as a looping buffer, so the
// join has no gap. The position heard now comes from the context's output
// timestamp; the position already rendered, from its currentTime.
mergeInto(LibraryManager.library, {
  $VxAudio: {
    context: null,
    intro: null,        // AudioBuffers, null until decoded (or when missing)
    loop: null,
    sources: [],
    anchorTime: 0,      // context time at which anchorFrame plays
    anchorFrame: 0,
    playing: false,
    heldFrame: 0,       // the position while paused
    state: 'loading',   // loading, ready, silent (no music found)

    // The file's length from its last Ogg page (granule position), in the
    // file's own frames: the browser's decoder may drop the last frames of a
    // short file.
    oggFrames: function(bytes) {
      const view = new DataView(bytes);
      for (let i = bytes.byteLength - 27; i >= 0; --i) {
        if (view.getUint32(i, false) === 0x4f676753) {  // "OggS"
          const low = view.getUint32(i + 6, true);
          const high = view.getUint32(i + 10, true);
          return high * 4294967296 + low;
        }
      }
      return 0;
    },

    // The rate the file records, from its Vorbis identification header
    // (packet type 1, "vorbis", version, channels, rate); 0 when not found.
    vorbisRate: function(bytes) {
      const view = new DataView(bytes);
      const tag = [1, 0x76, 0x6f, 0x72, 0x62, 0x69, 0x73];
      for (let i = 0; i + 16 <= Math.min(bytes.byteLength, 512); ++i) {
        if (tag.every(function(b, k) { return view.getUint8(i + k) === b; }))
          return view.getUint32(i + 12, true);
      }
      return 0;
    },

    // The file's samples as they are, whatever rate it records, in a buffer
    // of exactly `frames` frames (padded with silence) that plays them at
    // 44100 frames a second, as the native player does. decodeAudioData
    // resamples to its context's rate, so it runs in a context at the
    // file's rate.
    decodeAsRecorded: function(bytes) {
      const frames = VxAudio.oggFrames(bytes);
      const rate = VxAudio.vorbisRate(bytes) || 44100;
      const decoder = new OfflineAudioContext(1, 1, rate);
      return decoder.decodeAudioData(bytes.slice(0)).then(function(decoded) {
        const length = Math.max(decoded.length, frames);
        const buffer = VxAudio.context.createBuffer(decoded.numberOfChannels, length, 44100);
        for (let c = 0; c < decoded.numberOfChannels; ++c) buffer.copyToChannel(decoded.getChannelData(c), c);
        return buffer;
      });
    },

    load: function(name) {
      return fetch(name).then(function(response) {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return response.arrayBuffer();
      }).then(VxAudio.decodeAsRecorded);
    },

    stopSources: function() {
      VxAudio.sources.forEach(function(s) { try { s.stop(); } catch (e) {} s.disconnect(); });
      VxAudio.sources = [];
    },

    schedule: function(frame) {
      VxAudio.stopSources();
      const ctx = VxAudio.context;
      const rate = 44100;
      const at = ctx.currentTime + 0.05;  // a little ahead, so the start is whole
      VxAudio.anchorTime = at;
      VxAudio.anchorFrame = frame;
      if (VxAudio.state !== 'ready') return;
      const introFrames = VxAudio.intro.length;
      let loopStartTime = at;
      let loopOffset = 0;
      if (frame < introFrames) {
        const intro = ctx.createBufferSource();
        intro.buffer = VxAudio.intro;
        intro.connect(ctx.destination);
        intro.start(at, frame / rate);
        VxAudio.sources.push(intro);
        loopStartTime = at + (introFrames - frame) / rate;
      } else {
        loopOffset = ((frame - introFrames) % VxAudio.loop.length) / rate;
      }
      const loop = ctx.createBufferSource();
      loop.buffer = VxAudio.loop;
      loop.loop = true;
      loop.connect(ctx.destination);
      loop.start(loopStartTime, loopOffset);
      VxAudio.sources.push(loop);
    },

    frameAt: function(contextTime) {
      if (!VxAudio.playing) return VxAudio.heldFrame;
      return Math.max(0, VxAudio.anchorFrame + (contextTime - VxAudio.anchorTime) * 44100);
    },

    heardTime: function() {
      const ctx = VxAudio.context;
      if (ctx.getOutputTimestamp) {
        const stamp = ctx.getOutputTimestamp();
        if (stamp.performanceTime > 0)
          return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      }
      return ctx.currentTime - (ctx.baseLatency || 0) - (ctx.outputLatency || 0);
    },
  },

  // Creates the context (suspended until a click) and starts decoding.
  vxAudioPrepare__deps: ['$VxAudio'],
  vxAudioPrepare: function() {
    const Context = window.AudioContext || window.webkitAudioContext;
    VxAudio.context = new Context({sampleRate: 44100, latencyHint: 'playback'});
    Promise.all([VxAudio.load('intro.ogg'), VxAudio.load('loop.ogg')]).then(function(buffers) {
      VxAudio.intro = buffers[0];
      VxAudio.loop = buffers[1];
      VxAudio.state = 'ready';
      if (VxAudio.playing) VxAudio.schedule(VxAudio.frameAt(VxAudio.context.currentTime));
    }).catch(function(e) {
      VxAudio.state = 'silent';
      console.warn('AUDIO: no music (' + e.message + '); the show runs silent');
    });
  },

  // 0 while loading, 1 ready, 2 silent.
  vxAudioState__deps: ['$VxAudio'],
  vxAudioState: function() {
    return {loading: 0, ready: 1, silent: 2}[VxAudio.state];
  },

  // Plays from `frame`; must run inside a user gesture the first time.
  vxAudioPlay__deps: ['$VxAudio'],
  vxAudioPlay: function(frame) {
    VxAudio.context.resume();
    VxAudio.playing = true;
    VxAudio.schedule(frame);
  },

  vxAudioPause__deps: ['$VxAudio'],
  vxAudioPause: function() {
    VxAudio.heldFrame = VxAudio.frameAt(VxAudio.heardTime());
    VxAudio.playing = false;
    VxAudio.stopSources();
    return VxAudio.heldFrame;
  },

  // The position being heard now, and the one rendered so far (frames).
  vxAudioHeardFrame__deps: ['$VxAudio'],
  vxAudioHeardFrame: function() {
    return VxAudio.frameAt(Math.min(VxAudio.heardTime(), VxAudio.context.currentTime));
  },
  vxAudioRenderedFrame__deps: ['$VxAudio'],
  vxAudioRenderedFrame: function() {
    return VxAudio.frameAt(VxAudio.context.currentTime);
  },
  // Seconds on the page's steady timer.
  vxNowSeconds: function() {
    return performance.now() / 1000;
  },
});
