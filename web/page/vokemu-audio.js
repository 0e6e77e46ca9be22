// The speaker's samples, played by an AudioWorklet: the machine's worker posts
// each frame's 16-bit samples (rendered by the core's band-limited renderer at
// the context's rate), the processor keeps them in a ring and plays them out.
// It starts once a little sound is queued and stays silent, without clicks,
// when it runs dry.
class VokemuSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(1 << 19);
    this.read = 0;
    this.write = 0;
    this.keep = 0;   // samples before this one play whole (a paste's sound)
    this.primed = false;
    this.last = 0;
    this.port.onmessage = (e) => this.take(e.data);
  }

  // The page's 'flush', the machine's port (the samples come through it
  // straight from the machine's worker), or samples.
  take(data) {
    if (data.port) {
      data.port.onmessage = (e) => this.take(e.data);
      return;
    }
    if (data === 'flush') {
      this.read = this.write = this.keep = 0;
      this.primed = false;
      return;
    }
    const keep = Boolean(data.keep);
    const samples = keep ? data.keep : data;
    const mask = this.ring.length - 1;
    // What the ring cannot hold of a kept sound is lost from its end.
    const room = this.ring.length - (this.write - this.read);
    const n = Math.min(samples.length, room);
    for (let i = 0; i < n; i++) {
      this.ring[this.write & mask] = samples[i] / 32768;
      this.write++;
    }
    if (keep) this.keep = this.write;
    // More than a quarter second behind: drop the oldest, keep it near real
    // time; a kept sound is not dropped, only what came after it.
    const most = sampleRate / 4;
    const from = Math.max(this.read, this.keep);
    if (this.write - from > most) {
      const left = Math.floor(most / 2);
      if (from === this.read) {
        this.read = this.write - left;
      } else {
        for (let i = 0; i < left; i++) this.ring[(from + i) & mask] = this.ring[(this.write - left + i) & mask];
        this.write = from + left;
      }
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const mask = this.ring.length - 1;
    const queued = this.write - this.read;
    if (!this.primed && queued >= sampleRate * 0.04) this.primed = true;
    for (let i = 0; i < out.length; i++) {
      if (this.primed && this.read < this.write) {
        this.last = this.ring[this.read & mask];
        this.read++;
      } else {
        this.primed = false;
        this.last *= 0.995;  // fade to rest instead of a click
      }
      out[i] = this.last;
    }
    for (let c = 1; c < outputs[0].length; c++) outputs[0][c].set(out);
    return true;
  }
}

registerProcessor('vokemu-speaker', VokemuSpeaker);
