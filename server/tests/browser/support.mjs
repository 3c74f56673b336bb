// What the browser tests of the catalogue server share: the server started on a free loopback port over
// the sample CD, Debian's chromium driven by Playwright, axe-core, and the page kinds with their addresses.
import {spawn} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);

export const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';
export const QELMSERVE = process.env.QELMSERVE_PATH;
export const CD_DIR = process.env.QELM_CD_DIR;
export const SCREENSHOTS = process.env.SCREENSHOT_DIR;

// A missing driver or browser fails the run: it is never a skip.
export function loadPlaywright() {
    try {
        return require('playwright-core');
    } catch (error) {
        throw new Error('playwright-core is not installed: run scripts/install-deps.sh (npm ci in server/tests/browser)');
    }
}

export function axeSource() {
    try {
        return readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    } catch (error) {
        throw new Error('axe-core is not installed: run scripts/install-deps.sh (npm ci in server/tests/browser)');
    }
}

export async function launchChromium() {
    if (!existsSync(CHROMIUM)) {
        throw new Error(`no browser at ${CHROMIUM}: install Debian's package chromium (scripts/install-deps.sh)`);
    }
    const {chromium} = loadPlaywright();
    return chromium.launch({
        executablePath: CHROMIUM,
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
}

// The server on a free port; resolves once it says where it listens.
export function startServer() {
    if (!QELMSERVE || !CD_DIR) {
        throw new Error('QELMSERVE_PATH and QELM_CD_DIR must name the server and the assembled CD');
    }
    const child = spawn(QELMSERVE, ['--listen', '127.0.0.1:0', '--per-ip', '64', CD_DIR],
                        {stdio: ['ignore', 'pipe', 'pipe']});
    let errors = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    return new Promise((resolve, reject) => {
        let said = '';
        const timer = setTimeout(() => reject(new Error('the server did not start: ' + errors)), 20000);
        child.stdout.on('data', (chunk) => {
            said += chunk;
            const found = /listening on (http:\/\/[^\s]+)\//.exec(said);
            if (found) {
                clearTimeout(timer);
                resolve({
                    base: found[1],
                    errors: () => errors,
                    stop: () => new Promise((done) => {
                        child.once('exit', (code) => done(code));
                        child.kill('SIGTERM');
                    }),
                });
            }
        });
        child.once('exit', (code) => reject(new Error(`the server ended (${code}): ${errors}`)));
    });
}

// One address of every kind of page the catalogue shows in its frame, with a text the page holds and the
// tree entry selected with it ('' for none).
export const PAGE_KINDS = [
    {name: 'home', hash: '', text: 'Catálogo', node: ''},
    {name: 'price-table', hash: '#/click/vol31tp1010100010101', text: 'TABELA DE PREÇOS DO SERVIÇO',
     node: 'vol31tp1010100010101'},
    {name: 'materials-0', hash: '#/tm.html?M000000000?n=0', text: 'PESQUISA POR MATERIAL', node: ''},
    {name: 'materials-1', hash: '#/tm.html?M010000000?n=1', text: 'PESQUISA POR MATERIAL', node: ''},
    {name: 'materials-2', hash: '#/tm.html?M010100000?n=2', text: 'PESQUISA POR MATERIAL', node: ''},
    {name: 'materials-3', hash: '#/tm.html?M010101000?n=3', text: 'PESQUISA POR MATERIAL', node: ''},
    {name: 'search-page', hash: '#/sm.html', text: 'Pesquisar', node: ''},
    {name: 'service-by-code', hash: '#/sm.html?codigo=01&botao_buscar=buscar', text: 'Resultado', node: ''},
    {name: 'service-by-words', hash: '#/sm.html?desc_servico=madeira&botao_buscar2=buscar', text: 'Resultado',
     node: ''},
    {name: 'materials-search', hash: '#/tm.html?busca_codigo=01&busca_desc=&selecao=grupo&Submit=buscar',
     text: 'PESQUISA POR MATERIAL', node: ''},
    {name: 'full-text', hash: '#/busca?q=concreto', text: 'Busca no texto dos documentos', node: ''},
    {name: 'not-found', hash: '#/tm.html?Z', text: '', node: ''},
];

export function frameOf(page) {
    return page.frame({name: 'pagina'});
}

// The frame's page once the view asked for is loaded (the script marks the frame busy until then); its text.
export async function frameText(page) {
    const text = await page.waitForFunction(() => {
        const frame = document.querySelector('iframe.pagina');
        const doc = frame && frame.contentDocument;
        const ready = frame.parentElement.getAttribute('aria-busy') !== 'true' && doc && doc.readyState === 'complete';
        return ready && doc.body ? doc.body.innerText : false;
    });
    return text.jsonValue();
}

export async function selectedKey(page) {
    return page.evaluate(() => {
        const item = document.querySelector('.nos [aria-selected="true"]');
        return item ? item.dataset.chave : '';
    });
}

export function screenshotPath(name) {
    return path.join(SCREENSHOTS, name);
}
