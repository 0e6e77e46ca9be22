// The speaker's samples, played by an AudioWorklet: the page posts each frame's
// 16-bit samples (rendered by the core's band-limited renderer at the context's
// rate), the processor keeps them in a ring and plays them out. It starts once
// a little sound is queued and stays silent, without clicks, when it runs dry.
class VokemuSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(1 << 15);
    this.read = 0;
    this.write = 0;
    this.primed = false;
    this.last = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'flush') {
        this.read = this.write = 0;
        this.primed = false;
        return;
      }
      const samples = e.data;
      const mask = this.ring.length - 1;
      for (let i = 0; i < samples.length; i++) {
        this.ring[this.write & mask] = samples[i] / 32768;
        this.write++;
      }
      // More than a quarter second behind: drop the oldest, keep it near real time.
      const most = sampleRate / 4;
      if (this.write - this.read > most) this.read = this.write - Math.floor(most / 2);
    };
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
