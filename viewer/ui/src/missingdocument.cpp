/*
 * Builds the HTML page shown in place of a document whose file cannot be opened. The page is a
 * single notice naming the document, its file path and the product, and its styling is inline so
 * the page needs no other file.
 */
#include <viewerui/missingdocument.h>
#include <viewerui/producttexts.h>

#include <QFileInfo>

namespace qelm::viewerui {

QString missingDocumentPage(const QString& name, const QString& file) {
    const QString product = QString::fromUtf16(kProductName);
    // A blank or all-space name falls back to the file's last path part. For example, name "  "
    // with file "/cd/docs/a.pdf" shows "a.pdf"; any other name is shown trimmed.
    const QString shown = name.trimmed().isEmpty() ? QFileInfo(file).fileName() : name.trimmed();
    // All three values are HTML-escaped before going in, so a name or path holding < or & shows as
    // text rather than markup. %3 appears twice, and both take the product name.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>Documento não encontrado</title>\n<style>\n"
               "body { margin: 0; background: #EEEEEE; font: 14px Verdana, \"DejaVu Sans\", Arial, sans-serif;"
               " color: #1A1A1A; }\n"
               ".aviso { max-width: 40em; margin: 48px auto; padding: 20px 28px; background: #FFFFFF;"
               " border-top: 6px solid #000099; box-shadow: 0 1px 4px rgba(0, 0, 0, 0.25); }\n"
               "h1 { margin: 0 0 14px; font-size: 20px; color: #000066; }\n"
               ".arquivo { font: 12px \"DejaVu Sans Mono\", monospace; color: #444444; word-break: break-all; }\n"
               "</style>\n</head>\n<body>\n<div class=\"aviso\">\n"
               "<h1>Documento não encontrado</h1>\n"
               "<p>O documento <b>%1</b> não pôde ser aberto: o arquivo dele não foi encontrado.</p>\n"
               "<p class=\"arquivo\">%2</p>\n"
               "<p>Os documentos do %3 são lidos do CD do catálogo. Insira o CD do %3 na unidade (ou confira se a"
               " pasta do catálogo continua no lugar) e abra o documento de novo pelo menu à esquerda.</p>\n"
               "</div>\n</body>\n</html>\n")
        .arg(shown.toHtmlEscaped(), file.toHtmlEscaped(), product.toHtmlEscaped());
}

} // namespace qelm::viewerui
