// The viewer's print style. It is added to the page shown just before the page
// prints and taken away afterwards, so the page files stay as they were
// written. On paper: no print link and no search forms, white in place of the
// grey and dark blue grounds, and on every sheet a header with the catalogue's
// name and the page's title and a footer with the date of printing.
// Runs in the viewer's own script world: the page's scripts do not see it.
(function () {
    'use strict';

    var STYLE = 'qelm-impressao-estilo';
    var FRAME = 'qelm-impressao-moldura';
    var BODY = 'qelm-impressao-corpo';
    var HIDDEN = 'qelm-impressao-oculto';

    var css = [
        '@media screen {',
        '  table.' + FRAME + ', table.' + FRAME + ' > tbody, table.' + FRAME + ' > tbody > tr,',
        '  td.' + BODY + ' { display: contents; }',
        '  table.' + FRAME + ' > thead, table.' + FRAME + ' > tfoot { display: none; }',
        '}',
        '@media print {',
        '  html, body { background: #FFFFFF !important; }',
        '  body { margin: 0 !important; color: #000000; }',
        '  .' + HIDDEN + ' { display: none !important; }',
        '  table.' + FRAME + ' { width: 100%; border-collapse: collapse; border-spacing: 0; }',
        '  td.' + BODY + ' { padding: 0; }',
        '  .qelm-impressao-linha { display: flex; justify-content: space-between; gap: 8mm;',
        '    font: 8pt Verdana, "DejaVu Sans", Arial, sans-serif; color: #333333; }',
        '  .qelm-impressao-cabecalho td { padding: 0 0 1.5mm; border-bottom: 0.6pt solid #666666; }',
        '  .qelm-impressao-rodape td { padding: 1.5mm 0 0; border-top: 0.6pt solid #666666; }',
        '  .qelm-impressao-espaco td { height: 4mm; padding: 0; }',
        '  td[bgcolor="#000066" i], td[bgcolor="#000099" i] { background: #FFFFFF !important;',
        '    border-bottom: 1pt solid #000066; }',
        '  .escuro, .escuro b, a.escuro { color: #000066 !important; }',
        '  tr[bgcolor="#CCCCCC" i], td[bgcolor="#CCCCCC" i], td[bgcolor="#EEEEEE" i] {',
        '    background: #FFFFFF !important; }',
        '  td[bgcolor="#CCCCCC" i] { border-bottom: 0.6pt solid #999999; }',
        '  td[height="1"] { height: 0 !important; padding: 0 !important; border-bottom: 0.4pt solid #BBBBBB; }',
        '  a { text-decoration: none; }',
        '  tr { break-inside: avoid; }',
        '}'
    ].join('\n');

    function line(rowClass, left, right) {
        var row = document.createElement('tr');
        row.className = rowClass;
        var cell = document.createElement('td');
        var text = document.createElement('div');
        text.className = 'qelm-impressao-linha';
        [left, right].forEach(function (part) {
            var span = document.createElement('span');
            span.textContent = part;
            text.appendChild(span);
        });
        cell.appendChild(text);
        row.appendChild(cell);
        return row;
    }

    function space() {
        var row = document.createElement('tr');
        row.className = 'qelm-impressao-espaco';
        row.appendChild(document.createElement('td'));
        return row;
    }

    function undo() {
        var frame = document.querySelector('table.' + FRAME);
        if (frame) {
            var body = frame.querySelector('td.' + BODY);
            while (body.firstChild)
                frame.parentNode.insertBefore(body.firstChild, frame);
            frame.remove();
        }
        var style = document.getElementById(STYLE);
        if (style)
            style.remove();
        document.querySelectorAll('.' + HIDDEN).forEach(function (element) {
            element.classList.remove(HIDDEN);
        });
    }

    // texts: { catalogue, date }; the title is the page's own.
    function prepare(texts) {
        undo();
        if (!document.body)
            return false;
        var style = document.createElement('style');
        style.id = STYLE;
        style.textContent = css;
        (document.head || document.documentElement).appendChild(style);

        // The print link ("javascript:parent.print();") and the search forms.
        document.querySelectorAll('a[href^="javascript:"]').forEach(function (link) {
            link.classList.add(HIDDEN);
        });
        document.querySelectorAll('input, select, textarea, button').forEach(function (field) {
            (field.closest('table') || field).classList.add(HIDDEN);
        });

        // A table's head and foot repeat on every printed sheet.
        var title = document.title || decodeURIComponent(location.pathname.split('/').pop());
        var frame = document.createElement('table');
        frame.className = FRAME;
        var head = frame.createTHead();
        head.appendChild(line('qelm-impressao-cabecalho', texts.catalogue, title));
        head.appendChild(space());
        var foot = frame.createTFoot();
        foot.appendChild(space());
        foot.appendChild(line('qelm-impressao-rodape', 'Impresso em ' + texts.date, ''));
        var body = document.createElement('td');
        body.className = BODY;
        frame.createTBody().insertRow().appendChild(body);
        while (document.body.firstChild)
            body.appendChild(document.body.firstChild);
        document.body.appendChild(frame);
        return true;
    }

    window.qelmImpressao = { prepare: prepare, undo: undo };
})();
