// Links "arvore:PART" of the home page open a part of the viewer's tree: the
// click is handed to the viewer as a console message with a marker it looks
// for, and no navigation starts. Runs in the viewer's own script world.
(function () {
    'use strict';
    var marker = '\u0001arvore\u0001';
    document.addEventListener('click', function (event) {
        var link = event.target && event.target.closest ? event.target.closest('a[href^="arvore:"]') : null;
        if (!link || event.button !== 0)
            return;
        event.preventDefault();
        console.info(marker + link.getAttribute('href'));
    }, true);
})();
