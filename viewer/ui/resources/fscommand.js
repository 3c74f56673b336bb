// The movie player's side of fscommand(command, args): the call travels to the
// player as a console message with a marker the player looks for.
(function () {
    'use strict';
    var marker = '\u0001fscommand\u0001';
    window.fscommand = function (command, args) {
        var text = function (value) { return value === undefined || value === null ? '' : String(value); };
        console.info(marker + JSON.stringify([text(command), text(args)]));
    };
})();
