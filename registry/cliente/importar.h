#pragma once
// The entries of the client registry's "Novo" menu (importacao.h) for callers
// that hold the form.
class TfrmClienteCadastro;

void mnuImportarClick(TfrmClienteCadastro* form);
void mnuImportarExamesClick(TfrmClienteCadastro* form);
