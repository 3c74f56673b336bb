CREATE TABLE diretorios (
    ID INTEGER PRIMARY KEY,
    codigo TEXT COLLATE NOCASE,
    descricao TEXT COLLATE NOCASE
);
CREATE TABLE subdiretorios (
    ID INTEGER PRIMARY KEY,
    ID_DIR INTEGER,
    codigo TEXT COLLATE NOCASE,
    descricao TEXT COLLATE NOCASE,
    materiais INTEGER
);
CREATE TABLE arquivos (
    ID INTEGER PRIMARY KEY,
    ID_SUB INTEGER,
    codigo TEXT COLLATE NOCASE,
    descricao TEXT COLLATE NOCASE,
    nome TEXT COLLATE NOCASE,
    caminho TEXT COLLATE NOCASE,
    tipo TEXT COLLATE NOCASE
);
CREATE TABLE tabela_precos (
    codigo TEXT COLLATE NOCASE,
    servicos TEXT COLLATE NOCASE,
    unidade TEXT COLLATE NOCASE,
    preco REAL
);
CREATE TABLE tabela_materiais (
    codigo TEXT COLLATE NOCASE,
    material TEXT COLLATE NOCASE,
    unidade TEXT COLLATE NOCASE,
    preco REAL
);
CREATE INDEX diretorios_codigo ON diretorios (codigo);
CREATE INDEX subdiretorios_codigo ON subdiretorios (codigo);
CREATE INDEX subdiretorios_id_dir ON subdiretorios (ID_DIR);
CREATE INDEX arquivos_codigo ON arquivos (codigo);
CREATE INDEX arquivos_id_sub ON arquivos (ID_SUB);
CREATE INDEX tabela_precos_codigo ON tabela_precos (codigo);
CREATE INDEX tabela_materiais_codigo ON tabela_materiais (codigo);
