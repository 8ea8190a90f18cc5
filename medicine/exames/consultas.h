#pragma once
// The lookups of the audiometry screen, over the query module: the núcleo's
// audiometers ("Audiômetro - Consulta", cdsAudiometro) and the customer's
// audiometric conducts ("Pesquisa - Conduta", cdsConduta). Each lists all its
// rows when it shows; after OK the caller reads the current row.
#include "core/forms/padraopesquisa.h"

class TfrmAudiometroConsulta : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmAudiometroConsulta(QWidget* parent = nullptr);
    void FormShow(QObject* sender) override;
};

class TfrmCondutaPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmCondutaPesquisa(QWidget* parent = nullptr);
    void FormShow(QObject* sender) override;
};
