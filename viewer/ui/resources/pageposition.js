// Where the reader has scrolled the page to, told to the viewer as a console
// message with a marker it looks for (at most once a frame while scrolling),
// so that Voltar and Avançar bring each page back to where it was left. The
// engine's own scroll restoration is off: a page file loaded anew under the
// same address is a new page, which starts at its top. Runs in the viewer's
// own script world.
(function () {
    'use strict';
    var marker = '\u0001posicao\u0001';
    try {
        history.scrollRestoration = 'manual';
    } catch (e) {
    }
    var pending = false;
    window.addEventListener('scroll', function () {
        if (pending)
            return;
        pending = true;
        requestAnimationFrame(function () {
            pending = false;
            console.info(marker + Math.round(window.scrollX) + ',' + Math.round(window.scrollY));
        });
    }, true);
})();
