// The picture's size and the bar's fold. A plain script at the end of the
// page, run before its first paint, so nothing moves when the machine starts;
// the page's module takes these functions from window.vokemuLayout.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);

  // The largest whole factor that fits, so every Lvov pixel is a square of
  // equal screen pixels: the picture's width, and the window's height less
  // what lies above the picture, the status line and the keyboard or game pad
  // shown under it (so the picture stays in view while they are used).
  // `gained`: pixels of height the picture would have besides (a bar folded).
  function pictureFactor(gained = 0) {
    const full = document.fullscreenElement === $('stage');
    let h = window.innerHeight + gained;
    for (const id of ['keyboard', 'touchpad']) if (!$(id).hidden) h -= $(id).offsetHeight + 6;
    if (!full) h -= $('screenbox').getBoundingClientRect().top + window.scrollY + $('status').offsetHeight + 8;
    const dpr = window.devicePixelRatio || 1;
    return Math.max(1, Math.floor(Math.min($('screenbox').clientWidth, h) * dpr / 256));
  }

  function fitScreen() {
    const css = (256 * pictureFactor()) / (window.devicePixelRatio || 1);
    const canvas = $('screen');
    canvas.style.width = canvas.style.height = css + 'px';
  }

  function setControls(open) {
    $('controls').hidden = !open;
    $('menu').setAttribute('aria-expanded', String(open));
    fitScreen();
  }

  // The bar's controls fold away when they would cost the picture a factor.
  // Measured as they stand, with one layout: folded, the picture would gain
  // their height.
  function foldControlsIfNeeded() {
    const controls = $('controls');
    if (!controls.hidden) {
      const open = pictureFactor();
      const closed = pictureFactor(controls.getBoundingClientRect().height);
      if (closed > open) {
        setControls(false);
        return;
      }
    }
    fitScreen();
  }

  window.vokemuLayout = { fitScreen, setControls, foldControlsIfNeeded };
  foldControlsIfNeeded();
  window.addEventListener('resize', fitScreen);
  document.addEventListener('fullscreenchange', fitScreen);
})();
