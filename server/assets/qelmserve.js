// The script of the catalogue server's page at "/". Reading and following
// links need none of it; it adds what the viewer's own window does by script:
// back and forward in the command bar, the print link of the generated pages,
// the materials links the viewer catches in its browser, folders of a large
// tree filled when opened, and, on a phone, the menu folded away once a page
// is chosen.
(function () {
    'use strict';

    // The address the viewer shows for a link of the form "#...": the materials table's general index.
    var MATERIALS_INDEX = '/tm.html?M000000000?n=0';

    document.documentElement.classList.add('com-script');
    var frame = document.querySelector('iframe.pagina');
    var menu = document.getElementById('menu-aberto');

    function select(link) {
        var old = document.querySelector('.arvore .atual');
        if (old) {
            old.classList.remove('atual');
        }
        link.parentElement.classList.add('atual');
    }

    document.addEventListener('click', function (event) {
        var command = event.target.closest('[data-comando]');
        if (command) {
            var name = command.getAttribute('data-comando');
            if (name === 'voltar') {
                history.back();
            } else if (name === 'avancar') {
                history.forward();
            }
        }
        var link = event.target.closest('.arvore a[target="pagina"]');
        if (link) {
            select(link);
            if (menu) {
                menu.checked = false;
            }
        }
    });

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
            folder.querySelector(':scope > ul').innerHTML = entries;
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

    if (frame) {
        frame.addEventListener('load', function () {
            var page;
            try {
                page = frame.contentDocument;
            } catch (error) {
                return;
            }
            if (!page) {
                return;
            }
            page.addEventListener('click', function (event) {
                var link = event.target.closest && event.target.closest('a[href^="#"]');
                if (link) {
                    event.preventDefault();
                    frame.contentWindow.location.assign(MATERIALS_INDEX);
                }
            });
        });
    }

    // The folder asked for with /click/KEY is shown.
    var path = document.querySelectorAll('.arvore .caminho');
    if (path.length) {
        path[path.length - 1].scrollIntoView({block: 'center'});
    }
}());
