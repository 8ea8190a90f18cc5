#pragma once
// The searches the RPS editor and the ISS cities register open, each returning
// OK with its row current:
// - TfrmCidadeISSPesquisa ("Pesquisa - Cidade ISS"): the núcleo's ISS cities
//   with their rates (cdsCidadeISS of the query module), by part of the name;
// - TfrmPesqCidadeIBGE ("Pesquisa - Cidade IBGE"): the IBGE municipalities
//   (cdsCidadeIBGE), by part of the name;
// - TfrmPesqServicoNFSE ("Pesquisa - Serviço da NFSE"): the núcleo's NFS-e
//   services (cdsServicoNFSE), by part of the code or of the description;
// - TfrmPesqSerieRPS ("Serie de RPS"): the núcleo's RPS series
//   (cdsNucRPSSerie of the registry module), chosen through SelecionarSerie.
#include "core/forms/padraopesquisa.h"

#include <QString>

namespace qv::data {
class TClientDataSet;
}

class TfrmCidadeISSPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmCidadeISSPesquisa(QWidget* parent = nullptr);
    qv::data::TClientDataSet* cdsCidadeISS = nullptr;
    void btnPesquisarClick();
};

class TfrmPesqCidadeIBGE : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqCidadeIBGE(QWidget* parent = nullptr);
    qv::data::TClientDataSet* cdsCidadeIBGE = nullptr;
    void btnPesquisarClick();
};

class TfrmPesqServicoNFSE : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqServicoNFSE(QWidget* parent = nullptr);
    qv::data::TClientDataSet* cdsServicoNFSE = nullptr;
    void btnPesquisarClick();
};

class TfrmPesqSerieRPS : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqSerieRPS(QWidget* parent = nullptr);
    qv::data::TClientDataSet* cdsNucRPSSerie = nullptr;

    // The núcleo's series read again and the form shown: true with the chosen
    // series on OK; false otherwise, pSerie then holding why (no series, a
    // failure) or, for a cancelled form, left as it was.
    static bool SelecionarSerie(int pNuCodigo, QString& pSerie);
};
