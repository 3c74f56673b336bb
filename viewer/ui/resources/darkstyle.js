// The viewer's dark appearance for the pages it shows. Added to every page as
// it is shown, so the page files stay as they were written; on screen only,
// so that printing still puts dark text on white paper. The page is turned
// over as a whole (light grounds dark, dark text light, each hue kept), and
// pictures turned back, so every pair of colours keeps its contrast.
// Runs in the viewer's own script world: the page's scripts do not see it.
(function () {
    'use strict';

    var STYLE = 'qelm-aparencia-escura';
    var TURN = 'invert(100%) hue-rotate(180deg)';
    var css = [
        '@media screen {',
        '  html { background: #FFFFFF !important; min-height: 100%; filter: ' + TURN + '; }',
        '  img, video, embed, object, iframe, canvas { filter: ' + TURN + '; }',
        '}'
    ].join('\n');

    function add() {
        if (document.getElementById(STYLE))
            return true;
        var root = document.documentElement;
        if (!root)
            return false;
        var style = document.createElement('style');
        style.id = STYLE;
        style.textContent = css;
        (document.head || root).appendChild(style);
        return true;
    }

    // At the page's creation there may be no element yet to hold the style.
    if (!add()) {
        var watch = new MutationObserver(function () {
            if (add())
                watch.disconnect();
        });
        watch.observe(document, {childList: true, subtree: true});
    }
})();
