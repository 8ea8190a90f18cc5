#pragma once
// The "Novo" menu of the client registry: "Importar" (the client spreadsheet
// import) and "Importar Exames na Cliente selecionado" (the performed-exams
// import for the company selected in the list).
class TfrmClienteCadastro;

// Gives the form's "Novo" button its menu (entries mnuImportar, mnuImportarExames).
void MontaMenuImportacao(TfrmClienteCadastro* form);
// The two entries' handlers.
void mnuImportarClick(TfrmClienteCadastro* form);
void mnuImportarExamesClick(TfrmClienteCadastro* form);
