// The script of the catalogue server's page at "/". Reading and following
// links need none of it; it makes the page a web application:
// - every view has an address: "/#PAGE" (PAGE: the address of the page in the
//   frame) or "/#PAGE#KEY" when the tree's selected entry is not the page's own
//   ("/click/KEY"); the frame is moved with location.replace and each step is
//   one entry of the tab's history, so reload, Back and Forward, Voltar and
//   Avançar, the tree's selection and the tab's title follow;
// - the tree is a WAI-ARIA tree (one Tab stop, arrow keys, Home/End, Enter);
// - the home page's cards ("arvore:PART") open their part of the tree;
// - the phone's Menu button, the Imprimir button, the skip link;
// - what the viewer's own window does by script: the print link of the
//   generated pages, the materials links of the search results, folders of a
//   large tree filled when opened.
(function () {
    'use strict';

    // The address the viewer shows for a link of the form "#...": the materials table's general index.
    var MATERIALS_INDEX = '/tm.html?M000000000?n=0';
    var HOME = '/index.html';
    var CLICK = '/click/';
    var TOP_KEY = 'qelm-ultimo-passo';

    document.documentElement.classList.add('com-script');
    var frame = document.querySelector('iframe.pagina');
    var body = document.querySelector('.corpo');
    var tree = document.querySelector('.arvore .nos');
    var menuButton = document.querySelector('[data-comando="menu"]');
    var backButton = document.querySelector('[data-comando="voltar"]');
    var forwardButton = document.querySelector('[data-comando="avancar"]');
    var catalogTitle = document.title;
    var phone = window.matchMedia('(max-width: 43.75em)');

    // ---- Addresses and history ----

    var current = {page: HOME, node: '', n: 0};
    // Whether the frame's next load is one this script asked for.
    var awaiting = false;

    function decodeKey(text) {
        try {
            return decodeURIComponent(text);
        } catch (error) {
            return '';
        }
    }

    function ownPath(page) {
        return typeof page === 'string' && page.charAt(0) === '/' && page.charAt(1) !== '/' && page.indexOf('\\') < 0;
    }

    // The key a page address names itself ("/click/KEY"), or ''.
    function pageKey(page) {
        return page.indexOf(CLICK) === 0 ? decodeKey(page.slice(CLICK.length)) : '';
    }

    function viewOf(hash) {
        var text = hash.replace(/^#/, '');
        var cut = text.indexOf('#');
        var page = cut < 0 ? text : text.slice(0, cut);
        var node = cut < 0 ? '' : decodeKey(text.slice(cut + 1));
        if (!ownPath(page)) {
            page = HOME;
        }
        return {page: page, node: node || pageKey(page)};
    }

    function addressOf(view) {
        if (view.page === HOME && !view.node) {
            return location.pathname;
        }
        var out = '#' + view.page;
        if (view.node && view.node !== pageKey(view.page)) {
            out += '#' + encodeURIComponent(view.node);
        }
        return out;
    }

    function lastStep() {
        var stored = parseInt(sessionStorage.getItem(TOP_KEY), 10);
        return isNaN(stored) ? 0 : stored;
    }

    function updateCommands() {
        if (backButton) {
            backButton.disabled = current.n <= 0;
        }
        if (forwardButton) {
            forwardButton.disabled = current.n >= lastStep();
        }
    }

    function framePath() {
        try {
            var where = frame.contentWindow.location;
            return where.pathname + where.search;
        } catch (error) {
            return '';
        }
    }

    function show(view) {
        current = view;
        select(view.node);
        if (framePath() !== view.page) {
            awaiting = true;
            frame.parentElement.setAttribute('aria-busy', 'true');
            frame.contentWindow.location.replace(view.page);
        }
        updateCommands();
    }

    // A new step: the page in the frame and the tree's entry for it.
    function go(page, node) {
        if (!ownPath(page)) {
            return;
        }
        var view = {page: page, node: node === undefined ? current.node : node, n: current.n + 1};
        history.pushState(view, '', addressOf(view));
        sessionStorage.setItem(TOP_KEY, String(view.n));
        show(view);
        if (phone.matches) {
            openMenu(false);
        }
    }

    window.addEventListener('popstate', function (event) {
        var view = event.state && ownPath(event.state.page) ? event.state : viewOf(location.hash);
        if (typeof view.n !== 'number') {
            // An address typed or pasted in: a step after the one before.
            view.n = current.n + 1;
            history.replaceState(view, '', addressOf(view));
            sessionStorage.setItem(TOP_KEY, String(view.n));
        }
        show(view);
    });

    // ---- The tree ----

    function treeItems() {
        return tree ? Array.prototype.slice.call(tree.querySelectorAll('[role="treeitem"]')) : [];
    }

    function visibleItems() {
        // Entries of a closed folder keep their boxes (the folder's content is hidden, not removed).
        return treeItems().filter(function (item) {
            var folder = item.parentElement.closest('details');
            for (; folder; folder = folder.parentElement.closest('details')) {
                if (!folder.open && folder.querySelector(':scope > summary') !== item) {
                    return false;
                }
            }
            return item.getClientRects().length > 0;
        });
    }

    function itemOfKey(key) {
        if (!key) {
            return null;
        }
        var items = treeItems();
        for (var i = 0; i < items.length; ++i) {
            if (items[i].dataset.chave === key) {
                return items[i];
            }
        }
        return null;
    }

    function setTabStop(item) {
        treeItems().forEach(function (other) {
            other.tabIndex = other === item ? 0 : -1;
        });
    }

    function revealAncestors(item) {
        for (var folder = item.parentElement.closest('details'); folder; folder = folder.parentElement.closest('details')) {
            if (folder.querySelector(':scope > summary') !== item) {
                setOpen(folder, true);
            }
        }
    }

    function select(key) {
        var old = tree ? tree.querySelector('[aria-selected="true"]') : null;
        if (old) {
            old.setAttribute('aria-selected', 'false');
            old.classList.remove('atual');
        }
        var item = itemOfKey(key);
        if (!item) {
            return;
        }
        item.setAttribute('aria-selected', 'true');
        item.classList.add('atual');
        revealAncestors(item);
        setTabStop(item);
    }

    // The tree's markup made a WAI-ARIA tree: entries and folders are its items, folders' lists its groups.
    // A folder's own link becomes the folder's address, so no control sits inside another.
    function makeTree(root) {
        root.querySelectorAll('li').forEach(function (item) {
            item.setAttribute('role', 'none');
        });
        root.querySelectorAll('details > ul').forEach(function (group) {
            group.setAttribute('role', 'group');
        });
        root.querySelectorAll('summary').forEach(function (summary) {
            var link = summary.querySelector('a');
            if (link) {
                summary.dataset.href = link.getAttribute('href');
                while (link.firstChild) {
                    summary.insertBefore(link.firstChild, link);
                }
                link.remove();
            }
            summary.setAttribute('role', 'treeitem');
            summary.setAttribute('aria-expanded', summary.parentElement.open ? 'true' : 'false');
        });
        root.querySelectorAll('a.no, span.no, .carregar a').forEach(function (item) {
            item.setAttribute('role', 'treeitem');
        });
        root.querySelectorAll('[role="treeitem"]').forEach(function (item) {
            item.tabIndex = -1;
            item.setAttribute('aria-selected', 'false');
            var href = item.dataset.href || item.getAttribute('href') || '';
            var key = pageKey(href);
            if (key) {
                item.dataset.chave = key;
            }
        });
    }

    // A folder opened or closed; its state is told at once (the toggle event comes later).
    function setOpen(folder, open) {
        folder.open = open;
        var summary = folder.querySelector(':scope > summary');
        if (summary) {
            summary.setAttribute('aria-expanded', open ? 'true' : 'false');
        }
    }

    function folderOf(item) {
        return item.tagName === 'SUMMARY' ? item.parentElement : null;
    }

    function parentItem(item) {
        var group = item.closest('[role="group"]');
        return group ? group.parentElement.querySelector(':scope > summary') : null;
    }

    function activate(item) {
        var folder = folderOf(item);
        var href = item.dataset.href || (item.tagName === 'A' ? item.getAttribute('href') : '');
        if (folder) {
            setOpen(folder, !folder.open);
        }
        if (href && !/^#|^javascript:/.test(href) && item.getAttribute('target') !== '_top') {
            go(href, pageKey(href));
        } else if (href && item.getAttribute('target') === '_top') {
            location.assign(href);
        }
    }

    function moveTo(item) {
        if (item) {
            setTabStop(item);
            item.focus();
        }
    }

    function onTreeKey(event) {
        var item = event.target.closest('[role="treeitem"]');
        if (!item || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        var items = visibleItems();
        var at = items.indexOf(item);
        var folder = folderOf(item);
        switch (event.key) {
        case 'ArrowDown':
            moveTo(items[at + 1]);
            break;
        case 'ArrowUp':
            moveTo(items[at - 1]);
            break;
        case 'Home':
            moveTo(items[0]);
            break;
        case 'End':
            moveTo(items[items.length - 1]);
            break;
        case 'ArrowRight':
            if (folder && !folder.open) {
                setOpen(folder, true);
            } else if (folder) {
                moveTo(folder.querySelector(':scope > ul [role="treeitem"]'));
            }
            break;
        case 'ArrowLeft':
            if (folder && folder.open) {
                setOpen(folder, false);
            } else {
                moveTo(parentItem(item));
            }
            break;
        case 'Enter':
        case ' ':
            activate(item);
            break;
        default:
            return;
        }
        event.preventDefault();
    }

    // A card of the home page: its part of the tree opened, its entry selected and focused.
    function openPart(part) {
        var place = tree ? tree.querySelector('li[data-parte="' + CSS.escape(part) + '"]') : null;
        var item = place ? place.querySelector('[role="treeitem"]') : null;
        if (!item) {
            return;
        }
        var folder = folderOf(item);
        if (folder) {
            setOpen(folder, true);
        }
        revealAncestors(item);
        openMenu(true);
        moveTo(item);
        item.scrollIntoView({block: 'nearest'});
    }

    function openMenu(open) {
        if (!body || !menuButton) {
            return;
        }
        body.classList.toggle('menu-aberto', open);
        menuButton.setAttribute('aria-expanded', open ? 'true' : 'false');
    }

    // ---- Clicks and forms: in the shell and in the page of the frame ----

    function plainClick(event) {
        return event.button === 0 && !event.ctrlKey && !event.metaKey && !event.shiftKey && !event.altKey;
    }

    document.addEventListener('click', function (event) {
        var command = event.target.closest('[data-comando]');
        var name = command ? command.getAttribute('data-comando') : '';
        if (name === 'voltar') {
            history.back();
        } else if (name === 'avancar') {
            history.forward();
        } else if (name === 'menu') {
            openMenu(!body.classList.contains('menu-aberto'));
        } else if (name === 'imprimir') {
            window.print();
        }
        if (event.target.closest('.pular')) {
            event.preventDefault();
            frame.focus();
            return;
        }
        var item = event.target.closest('.nos summary[data-href]');
        if (item && plainClick(event)) {
            // The folder opens or closes as usual; its page is shown too.
            go(item.dataset.href, pageKey(item.dataset.href));
            return;
        }
        var link = event.target.closest('a[target="pagina"]');
        if (link && plainClick(event)) {
            event.preventDefault();
            var href = link.getAttribute('href');
            go(href, link.closest('.nos') ? pageKey(href) : '');
        }
    });

    if (tree) {
        tree.setAttribute('role', 'tree');
        tree.setAttribute('aria-label', 'Menu do catálogo');
        makeTree(tree);
        tree.addEventListener('keydown', onTreeKey);
        var first = treeItems()[0];
        if (first) {
            first.tabIndex = 0;
        }
        tree.addEventListener('toggle', function (event) {
            var summary = event.target.querySelector(':scope > summary');
            if (summary) {
                summary.setAttribute('aria-expanded', event.target.open ? 'true' : 'false');
            }
        }, true);
    }

    // Form values written as a form of the given page would write them: non-ASCII characters are
    // left to the page's own link parsing, which writes them in the page's character set.
    function formValue(text) {
        return text.replace(/[^A-Za-z0-9*\-._ \u0080-\uFFFF]/g, function (c) {
            var code = c.charCodeAt(0);
            return '%' + (code < 16 ? '0' : '') + code.toString(16).toUpperCase();
        }).replace(/ /g, '+');
    }

    function formAddress(form, submitter) {
        var pairs = [];
        new FormData(form, submitter || null).forEach(function (value, name) {
            if (typeof value === 'string') {
                pairs.push(formValue(name) + '=' + formValue(value));
            }
        });
        var link = form.ownerDocument.createElement('a');
        link.href = form.action.split('?')[0] + '?' + pairs.join('&');
        return link.origin === location.origin ? link.pathname + link.search : '';
    }

    function onSubmit(event) {
        var form = event.target;
        var target = form.getAttribute('target') || '';
        if (event.defaultPrevented || form.method !== 'get' || (target && target !== 'pagina' && target !== '_self')) {
            return;
        }
        var address = formAddress(form, event.submitter);
        if (address) {
            event.preventDefault();
            go(address);
        }
    }
    document.addEventListener('submit', onSubmit);

    function onPageClick(event) {
        var link = event.target.closest && event.target.closest('a[href]');
        if (!link || event.defaultPrevented || !plainClick(event)) {
            return;
        }
        var href = link.getAttribute('href');
        if (href.indexOf('arvore:') === 0) {
            event.preventDefault();
            openPart(href.slice(7));
            return;
        }
        if (href.charAt(0) === '#') {
            event.preventDefault();
            go(MATERIALS_INDEX);
            return;
        }
        var target = link.getAttribute('target') || '';
        if (/^javascript:/i.test(href) || (target && target !== '_self' && target !== 'pagina') ||
            link.origin !== location.origin) {
            return;
        }
        event.preventDefault();
        go(link.pathname + link.search);
    }

    // A large tree sends its folders empty; their entries come when they are opened.
    document.addEventListener('toggle', function (event) {
        var folder = event.target;
        if (!folder.open || !folder.dataset || !folder.dataset.ramo || folder.dataset.carregada) {
            return;
        }
        folder.dataset.carregada = '1';
        fetch(folder.dataset.ramo).then(function (answer) {
            return answer.ok ? answer.text() : Promise.reject(answer.status);
        }).then(function (entries) {
            var list = folder.querySelector(':scope > ul');
            list.innerHTML = entries;
            makeTree(list);
            select(current.node);
        }).catch(function () {
            delete folder.dataset.carregada;
        });
    }, true);

    // The pages' print link calls the print of the window that holds them: print the page, not the tree.
    var ownPrint = window.print;
    window.print = function () {
        if (frame && frame.contentWindow) {
            frame.contentWindow.print();
        } else {
            ownPrint.call(window);
        }
    };

    // The viewer's form fields carry no label and its icons no text: named here for screen readers.
    var FIELD_NAMES = {
        codigo: 'Código do serviço',
        desc_servico: 'Descrição do serviço',
        busca_codigo: 'Código do material',
        busca_desc: 'Palavra-chave do material',
        selecao: 'Onde buscar a palavra-chave'
    };
    function nameFields(page) {
        page.querySelectorAll('input[name], select[name]').forEach(function (field) {
            var label = FIELD_NAMES[field.name];
            if (label && !field.hasAttribute('aria-label') && !(field.labels && field.labels.length)) {
                field.setAttribute('aria-label', label);
            }
        });
        page.querySelectorAll('img:not([alt])').forEach(function (picture) {
            picture.setAttribute('alt', '');
        });
    }

    // Ctrl+P anywhere prints the page of the frame, as the Imprimir button does.
    function onPrintKey(event) {
        if ((event.ctrlKey || event.metaKey) && !event.altKey && (event.key === 'p' || event.key === 'P')) {
            event.preventDefault();
            window.print();
        }
    }
    document.addEventListener('keydown', onPrintKey);

    if (!frame) {
        return;
    }
    frame.addEventListener('load', function () {
        var page;
        try {
            page = frame.contentDocument;
        } catch (error) {
            return;
        }
        if (!awaiting) {
            // The page moved by itself (a script of its own): the address follows it.
            var path = framePath();
            if (ownPath(path) && path !== current.page && path !== HOME) {
                current = {page: path, node: current.node, n: current.n};
                history.replaceState(current, '', addressOf(current));
            }
        }
        awaiting = false;
        frame.parentElement.setAttribute('aria-busy', 'false');
        document.title = page && page.title ? catalogTitle + ' – ' + page.title : catalogTitle;
        if (page) {
            nameFields(page);
            page.addEventListener('keydown', onPrintKey);
            page.addEventListener('click', onPageClick);
            page.addEventListener('submit', onSubmit);
        }
    });

    // The view of the address: kept by the history on reload, else read from the address itself.
    var start = history.state && ownPath(history.state.page) ? history.state : viewOf(location.hash);
    if (typeof start.n !== 'number') {
        start.n = 0;
        sessionStorage.setItem(TOP_KEY, '0');
    }
    history.replaceState(start, '', addressOf(start));
    show(start);
    if (body && body.classList.contains('menu-aberto')) {
        openMenu(true);
    }
    var item = itemOfKey(start.node) || (tree && tree.querySelector('details.caminho:last-of-type > summary'));
    if (item) {
        item.scrollIntoView({block: 'center'});
    }
}());
