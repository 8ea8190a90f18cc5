#pragma once
// "Ranking de Atestado Médico": the sick notes of a company, or of one of its
// work posts, in a period, counted per employee.
#include "documents/relatorios/relatestadomedico.h"

class TfrmAtestadoMedicoRanking : public TfrmDlgAtestados {
    Q_OBJECT
public:
    explicit TfrmAtestadoMedicoRanking(QWidget* parent = nullptr);
    void Imprimir() override;
};
