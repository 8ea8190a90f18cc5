/*
 * Forwards both menu entries to the form's importacao object, which must already exist when they
 * are called.
 */
#include "registry/cliente/importar.h"

#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/importacao.h"

void mnuImportarClick(TfrmClienteCadastro* form)
{
    form->importacao->mnuImportarClick();
}

void mnuImportarExamesClick(TfrmClienteCadastro* form)
{
    form->importacao->ImportarExamesnaEmpresaSelecionadoa1Click();
}
