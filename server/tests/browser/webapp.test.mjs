// The catalogue as a web application in a real browser (Debian's chromium driven by Playwright): every
// view has an address that opens it again, reload, Back and Forward, the home page's cards, the tree by
// keyboard, the phone's width, axe-core on every page kind, dark mode, printing.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {
    PAGE_KINDS, axeSource, frameOf, frameText, launchChromium, screenshotPath, selectedKey, startServer,
} from './support.mjs';

let server;
let browser;
let homeTitle;

before(async () => {
    server = await startServer();
    browser = await launchChromium();
});

after(async () => {
    if (browser) {
        await browser.close();
    }
    if (server) {
        assert.equal(await server.stop(), 0, server.errors());
    }
});

async function freshPage(options = {}) {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}, ...options});
    const page = await context.newPage();
    page.on('pageerror', (error) => { throw error; });
    return page;
}

async function openView(page, hash) {
    await page.goto(server.base + '/' + hash);
    return frameText(page);
}

// The frame shows a page with this text and the frame's address is settled.
async function waitForFrame(page, text) {
    await page.waitForFunction((wanted) => {
        const doc = document.querySelector('iframe.pagina').contentDocument;
        return doc && doc.readyState === 'complete' && doc.body && doc.body.innerText.includes(wanted);
    }, text);
}

// A tree entry clicked, its folders opened first as a reader would.
async function clickTreeEntry(page, key) {
    const selector = `.nos a.no[href="/click/${key}"]`;
    await page.evaluate((wanted) => {
        for (let folder = document.querySelector(wanted).closest('details'); folder;
            folder = folder.parentElement.closest('details')) {
            folder.open = true;
        }
    }, selector);
    await page.click(selector);
}

async function frameTitle(page) {
    return page.evaluate(() => document.querySelector('iframe.pagina').contentDocument.title);
}

describe('addresses', () => {
    test('an address of each page kind opens the same view in a fresh browser, and again on reload', async () => {
        for (const kind of PAGE_KINDS) {
            const page = await freshPage();
            const text = await openView(page, kind.hash);
            if (kind.name === 'home') {
                homeTitle = await page.title();
            }
            if (kind.text) {
                assert.ok(text.includes(kind.text), `${kind.name}: ${text.slice(0, 200)}`);
            }
            assert.equal(await selectedKey(page), kind.node, kind.name);
            const title = await frameTitle(page);
            assert.ok((await page.title()).endsWith(title ? ' – ' + title : ''), kind.name);
            const address = page.url();
            await page.reload();
            await frameText(page);
            assert.equal(page.url(), address, kind.name);
            assert.equal(await frameText(page), text, `${kind.name} after reload`);
            assert.equal(await selectedKey(page), kind.node, `${kind.name} after reload`);
            await page.context().close();
        }
    });

    test('a tree entry puts its page and its node in the address; the title follows', async () => {
        const page = await freshPage();
        await openView(page, '');
        await clickTreeEntry(page, 'vol31tp1010100010101');
        await waitForFrame(page, 'TABELA DE PREÇOS DO SERVIÇO');
        assert.equal(new URL(page.url()).hash, '#/click/vol31tp1010100010101');
        assert.match(await page.title(), / – Tabela de Preços do Serviço$/);
        // A link of the page keeps the tree's entry: the address names it.
        await page.goto(server.base + '/#/click/vol31tm4010400TM');
        await waitForFrame(page, 'PESQUISA POR MATERIAL');
        await frameOf(page).click('a.claro[href*="n=1"] >> nth=0');
        await page.waitForFunction(() => location.hash.includes('n=1'));
        assert.match(new URL(page.url()).hash, /^#\/tm\.html\?.*n=1#vol31tm4010400TM$/);
        await page.context().close();
    });

    test('Back and Forward step through eight mixed steps, with Voltar and Avançar', async () => {
        const page = await freshPage();
        await openView(page, '');
        assert.equal(await page.isDisabled('[data-comando="voltar"]'), true, 'nowhere to go back to');
        assert.equal(await page.isDisabled('[data-comando="avancar"]'), true);
        const steps = [];
        const record = async () => {
            await frameText(page);
            steps.push({url: page.url(), node: await selectedKey(page), title: await page.title()});
        };
        await record();
        // 1: a price table from the tree; 2: the materials table from the tree; 3: a level of it;
        // 4: the search page of the command bar; 5: its form by code; 6: the search by words;
        // 7: the materials link of its results; 8: the full-text search of the command bar.
        await clickTreeEntry(page, 'vol31tp1010100010101');
        await waitForFrame(page, 'TABELA DE PREÇOS');
        await record();
        await clickTreeEntry(page, 'vol31tm4010400TM');
        await waitForFrame(page, 'PESQUISA POR MATERIAL');
        await record();
        await frameOf(page).click('a.claro[href*="n=1"] >> nth=0');
        await page.waitForFunction(() => location.hash.includes('n=1'));
        await record();
        await page.click('[data-comando="pesquisar"]');
        await waitForFrame(page, 'Pesquisar');
        await record();
        await frameOf(page).fill('input[name="codigo"]', '01');
        await frameOf(page).click('input[name="botao_buscar"]');
        await page.waitForFunction(() => location.hash.includes('codigo=01'));
        await record();
        await page.goBack();
        await waitForFrame(page, 'Pesquisar');
        await page.goForward();
        await page.waitForFunction(() => location.hash.includes('codigo=01'));
        steps.pop();
        await record();
        await page.goBack();
        await waitForFrame(page, 'Pesquisar');
        steps.pop();
        await frameOf(page).fill('input[name="desc_servico"]', 'fundações');
        await frameOf(page).click('input[name="botao_buscar2"]');
        await page.waitForFunction(() => location.hash.includes('desc_servico='));
        // The words went in the page's own character set, as its form would send them.
        assert.match(page.url(), /desc_servico=funda%E7%F5es/);
        await record();
        await frameOf(page).click('a[href^="#"] >> nth=0');
        await page.waitForFunction(() => location.hash.startsWith('#/tm.html?M000000000'));
        await record();
        await page.fill('.campo-busca', 'concreto');
        await page.press('.campo-busca', 'Enter');
        await page.waitForFunction(() => location.hash.startsWith('#/busca?q=concreto'));
        await record();
        await page.click('.arvore .inicio');
        await page.waitForFunction(() => !location.hash);
        await record();
        assert.equal(steps.length, 9);
        assert.equal(await page.isDisabled('[data-comando="avancar"]'), true);
        for (let at = steps.length - 2; at >= 0; --at) {
            if (at % 2) {
                await page.goBack();
            } else {
                await page.click('[data-comando="voltar"]');
            }
            await page.waitForFunction((url) => location.href === url, steps[at].url);
            await frameText(page);
            assert.deepEqual({url: page.url(), node: await selectedKey(page), title: await page.title()}, steps[at],
                             `back to step ${at}`);
        }
        assert.equal(await page.isDisabled('[data-comando="voltar"]'), true, 'the first page: nowhere back');
        for (let at = 1; at < steps.length; ++at) {
            if (at % 2) {
                await page.goForward();
            } else {
                await page.click('[data-comando="avancar"]');
            }
            await page.waitForFunction((url) => location.href === url, steps[at].url);
            await frameText(page);
            assert.deepEqual({url: page.url(), node: await selectedKey(page), title: await page.title()}, steps[at],
                             `forward to step ${at}`);
        }
        assert.equal(await page.isDisabled('[data-comando="avancar"]'), true);
        await page.context().close();
    });

    test('without scripts every page still has an address of its own', async () => {
        const page = await freshPage({javaScriptEnabled: false});
        for (const kind of PAGE_KINDS.filter((k) => k.hash && k.text)) {
            const answer = await page.goto(server.base + kind.hash.slice(1));
            assert.equal(answer.status(), 200, kind.name);
            assert.ok((await page.innerText('body')).includes(kind.text), kind.name);
        }
        await page.context().close();
    });
});

describe('the tree and the cards', () => {
    test('each card of the home page opens its part of the tree', async () => {
        const page = await freshPage();
        for (const [part, expanded] of [['especificacoes', 'true'], ['precos', 'true'], ['desenhos', 'true'],
                                        ['materiais', null]]) {
            await openView(page, '');
            await frameOf(page).click(`a[href="arvore:${part}"]`);
            const focused = await page.evaluate(() => {
                const item = document.activeElement;
                return {
                    role: item.getAttribute('role'),
                    expanded: item.getAttribute('aria-expanded'),
                    part: item.closest('li[data-parte]') && item.closest('li[data-parte]').dataset.parte,
                };
            });
            assert.deepEqual(focused, {role: 'treeitem', expanded, part}, part);
        }
        await page.context().close();
    });

    test('the tree works by keyboard alone, as one Tab stop', async () => {
        const page = await freshPage();
        await openView(page, '');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.className), 'pular', 'the skip link first');
        // Tab until the tree; the next Tab leaves it.
        let stops = 1;
        while (!(await page.evaluate(() => document.activeElement.getAttribute('role') === 'treeitem'))) {
            await page.keyboard.press('Tab');
            assert.ok(++stops < 20, 'the tree is reached within a few Tab stops');
        }
        const focusedText = () => page.evaluate(() => document.activeElement.textContent.trim());
        const focusedState = () => page.evaluate(() => document.activeElement.getAttribute('aria-expanded'));
        const focusedIndex = () => page.evaluate(() => {
            const visible = [...document.querySelectorAll('.nos [role="treeitem"]')].filter((i) => i.checkVisibility());
            return {at: visible.indexOf(document.activeElement), last: visible.length - 1,
                    focused: document.activeElement.outerHTML.slice(0, 200)};
        });
        await page.keyboard.press('End');
        const end = await focusedIndex();
        assert.equal(end.at, end.last, end.focused);
        await page.keyboard.press('ArrowUp');
        assert.equal((await focusedIndex()).at, end.last - 1);
        await page.keyboard.press('Home');
        assert.equal((await focusedIndex()).at, 0);
        // A closed folder: Right opens it, Right again enters it, Left goes back to it, Left closes it.
        while ((await focusedState()) !== 'false') {
            await page.keyboard.press('ArrowDown');
        }
        const folder = await focusedText();
        await page.keyboard.press('ArrowRight');
        assert.equal(await focusedState(), 'true');
        await page.keyboard.press('ArrowRight');
        const child = await focusedText();
        assert.notEqual(child, folder);
        await page.keyboard.press('ArrowLeft');
        assert.equal(await focusedText(), folder);
        await page.keyboard.press('ArrowLeft');
        assert.equal(await focusedState(), 'false');
        // Down to an entry with a page; Enter shows it and selects it.
        await page.keyboard.press('ArrowRight');
        let href = null;
        while (!href) {
            await page.keyboard.press('ArrowDown');
            href = await page.evaluate(() => document.activeElement.getAttribute('href'));
        }
        await page.keyboard.press('Enter');
        await page.waitForFunction((h) => location.hash === '#' + h, href);
        assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-selected')), 'true');
        assert.equal(await page.evaluate(() => document.querySelectorAll('.nos [tabindex="0"]').length), 1);
        // The whole tree is one Tab stop: the next Tab leaves it.
        await page.focus('.nos [tabindex="0"]');
        await page.keyboard.press('Tab');
        assert.notEqual(await page.evaluate(() => document.activeElement.getAttribute('role')), 'treeitem');
        await page.context().close();
    });

    test('the phone menu is a button that opens and closes the tree', async () => {
        const page = await freshPage({viewport: {width: 360, height: 740}});
        await openView(page, '');
        const menu = page.locator('[data-comando="menu"]');
        assert.equal(await menu.getAttribute('aria-expanded'), 'false');
        assert.equal(await page.isVisible('.arvore'), false);
        await menu.focus();
        await page.keyboard.press('Enter');
        assert.equal(await menu.getAttribute('aria-expanded'), 'true');
        assert.equal(await page.isVisible('.arvore'), true);
        await clickTreeEntry(page, 'vol31tp1010100010101');
        await waitForFrame(page, 'TABELA DE PREÇOS');
        assert.equal(await page.isVisible('.arvore'), false, 'the menu folds once a page is chosen');
        await page.context().close();
    });
});

describe('layout', () => {
    test('no page kind scrolls sideways at 320 px, and its text is 14 px at least', async () => {
        const page = await freshPage({viewport: {width: 320, height: 640}});
        for (const kind of PAGE_KINDS) {
            await openView(page, kind.hash);
            const widths = await page.evaluate(() => {
                const doc = document.querySelector('iframe.pagina').contentDocument;
                const sizes = [...doc.querySelectorAll('td, p, font, a')].filter((e) => e.innerText.trim())
                    .map((e) => parseFloat(getComputedStyle(e).fontSize));
                return {
                    shell: document.documentElement.scrollWidth,
                    shellView: document.documentElement.clientWidth,
                    frame: doc.documentElement.scrollWidth,
                    frameView: doc.documentElement.clientWidth,
                    smallest: Math.min(...sizes),
                };
            });
            assert.ok(widths.shell <= widths.shellView, `${kind.name}: shell ${JSON.stringify(widths)}`);
            assert.ok(widths.frame <= widths.frameView, `${kind.name}: page ${JSON.stringify(widths)}`);
            // The home page is the CD's own file, sent as it is; the generated pages are the server's to size.
            if (kind.name !== 'home') {
                assert.ok(!(widths.smallest < 14), `${kind.name}: text of ${widths.smallest} px`);
            }
        }
        await page.context().close();
    });

    test('screenshots at 360, 768, 1280 and 1920 px', async () => {
        mkdirSync(screenshotPath(''), {recursive: true});
        for (const width of [360, 768, 1280, 1920]) {
            const page = await freshPage({viewport: {width, height: width < 800 ? 800 : 900}});
            for (const kind of PAGE_KINDS.filter((k) => ['home', 'price-table', 'materials-1'].includes(k.name))) {
                await openView(page, kind.hash);
                await page.screenshot({path: screenshotPath(`${kind.name}-${width}.png`)});
            }
            await page.context().close();
        }
    });
});

// axe-core over the shell and the page in its frame; the findings of impact critical or serious, and
// every target-size finding.
async function axeFindings(page) {
    const source = axeSource();
    const findings = [];
    for (const frame of [page.mainFrame(), frameOf(page)]) {
        await frame.evaluate(source);
        const result = await frame.evaluate(() => window.axe.run(document, {
            runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice']},
            iframes: false,
        }));
        for (const violation of result.violations) {
            if (['critical', 'serious'].includes(violation.impact) || violation.id === 'target-size') {
                findings.push(`${violation.impact} ${violation.id} (${violation.nodes.length}): ` +
                              violation.nodes.slice(0, 2).map((n) => n.target.join(' ')).join(', '));
            }
        }
    }
    return findings;
}

describe('accessibility', () => {
    for (const width of [360, 1280]) {
        test(`axe finds nothing critical or serious on any page kind at ${width} px`, async () => {
            const page = await freshPage({viewport: {width, height: 800}});
            const found = {};
            for (const kind of PAGE_KINDS) {
                await openView(page, kind.hash);
                const findings = await axeFindings(page);
                if (findings.length) {
                    found[kind.name] = findings;
                }
            }
            console.log(`axe at ${width} px:`, JSON.stringify(found, null, 1));
            assert.deepEqual(found, {});
            await page.context().close();
        });
    }

    test('dark mode: axe and the contrast of the selected and hovered tree entry', async () => {
        const page = await freshPage({colorScheme: 'dark'});
        const found = {};
        for (const kind of PAGE_KINDS.filter((k) => ['price-table', 'materials-2', 'service-by-code', 'full-text']
            .includes(k.name))) {
            await openView(page, kind.hash);
            const findings = await axeFindings(page);
            if (findings.length) {
                found[kind.name] = findings;
            }
        }
        assert.deepEqual(found, {});
        await openView(page, '#/click/vol31tp1010100010101');
        const pageBackground = await frameOf(page).evaluate(() => getComputedStyle(document.body).backgroundColor);
        assert.equal(pageBackground, 'rgb(18, 24, 33)', 'the page itself is dark');
        for (const light of ['light', 'dark']) {
            await page.emulateMedia({colorScheme: light});
            await page.hover('.nos [aria-selected="true"]');
            const ratio = await page.evaluate(() => {
                const item = document.querySelector('.nos [aria-selected="true"]');
                const style = getComputedStyle(item);
                const luminance = (color) => {
                    const [r, g, b] = color.match(/\d+/g).slice(0, 3).map((v) => {
                        const c = v / 255;
                        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
                    });
                    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
                };
                const [a, b] = [luminance(style.color), luminance(style.backgroundColor)].sort((x, y) => y - x);
                return (a + 0.05) / (b + 0.05);
            });
            assert.ok(ratio >= 4.5, `${light}: selected entry under the pointer at ${ratio.toFixed(2)}:1`);
        }
        await page.context().close();
    });
});

describe('printing', () => {
    test('printing a view prints the page of the frame, without the tree and the print link', async () => {
        const folder = mkdtempSync(path.join(os.tmpdir(), 'qelmserve-print-'));
        try {
            const page = await freshPage();
            await openView(page, '#/click/vol31tp1010100010101');
            await page.emulateMedia({media: 'print'});
            const pdf = path.join(folder, 'view.pdf');
            await page.pdf({path: pdf, printBackground: false});
            const text = execFileSync('pdftotext', ['-layout', pdf, '-'], {encoding: 'utf8'});
            assert.match(text, /TABELA DE PREÇOS DO SERVIÇO/);
            for (const shellText of ['Desenho Padrão', 'Tabela de Material', 'Pesquisar', 'Voltar', 'IMPRIMIR']) {
                assert.ok(!text.includes(shellText), `"${shellText}" printed`);
            }
            await page.context().close();
        } finally {
            rmSync(folder, {recursive: true, force: true});
        }
    });
});
