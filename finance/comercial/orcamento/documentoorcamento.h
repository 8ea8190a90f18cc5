#pragma once
// The quote document's actions of the quote screen, on the current row of
// dmArqComercial->cdsOrcamento: "Imprimir" (the preview of
// "OrcamentoNovo.fr3"), "Gerar Revisão" (the current revision's PDF zipped and
// stored with its row in cdsArquivoRevisao, then the quote moved to the next
// revision by the server) and "Visualizar Arquivo" of the "Revisões" tab (the
// current row of cdsArquivoRevisao downloaded and its PDF opened). Each tells the
// user what happened in the system's words.

namespace qv::finance::comercial {

// "Imprimir".
void ImprimirOrcamento();
// "Gerar Revisão": true when the revision was generated (the quote list is then
// read again and shows the quote under its new revision).
bool GerarRevisaoOrcamento();
// "Visualizar Arquivo": true when the file was downloaded and opened.
bool VisualizarArquivoRevisao();

} // namespace qv::finance::comercial
