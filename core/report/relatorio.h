#pragma once
// Report templates and document models fetched from the server into the
// temporary folder, for printing screens to load into the report data module.
//
//   QString caminho;
//   CarregaRelatorio("ASO.fr3", Sessao.NucCodigo, caminho);
//   if (caminho.isEmpty()) return;            // the user was told already
//   dmArqRelatorioFast->frxReport->loadFromFile(caminho);
//
// The datasets read are the main data module's cdsRelatorio and the query data
// module's cdsModeloLaudo, cdsModeloPPRA and cdsModeloPCMSO (see vinculos.h).
// Errors of the data access and of writing the file are raised to the caller.
#include <QString>

// The template of that name for the núcleo, or a general one, or one of another
// núcleo of the same customer; a template of another customer is never used.
// None: the information "Relatório <name> Inválido" and pCaminho is left as it was.
void CarregaRelatorio(const QString& pRelatorio, int pNucleo, QString& pCaminho);
QString CarregaRelatorio(const QString& pRelatorio, int pNucleo);

// The model's own template when it has one (a non-blank MODCAMINHO), else the
// standard template of its kind ("InsalubPericulo.fr3", "PPRA.fr3", "PCMSO.fr3").
void CarregaModeloLaudo(int pModelo, int pNucleo, QString& pCaminho);
void CarregaModeloPPRA(int pModelo, int pNucleo, QString& pCaminho);
void CarregaModeloPCMSO(int pModelo, int pNucleo, QString& pCaminho);

// The name a template or model is written under in the temporary folder: the
// file-name part of what the server gave, without characters no file name may
// hold. Empty when nothing usable remains.
QString NomeArquivoRelatorio(const QString& nome);
