#pragma once
// The report dialogs of the audiometry service: the audiometries of a period
// handed to the chart printing of occupational medicine ("Audiometrias com
// Gráfico"), the same list as a plain report ("Audiometrias sem Gráfico") and
// the audiometric conducts report ("Condutas Audiométricas").
#include "documents/relatorios/dlgrelatorio.h"

// The company (medicine module checked, or the code typed), the provider and
// the period of the two audiometry lists.
class TfrmDlgRelAudio : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    TfrmDlgRelAudio(QWidget* parent, const char* objeto, const QString& titulo);
    TEscolhaEmpresa* empresa = nullptr; // edtEmpCodigo, edtEmpRazaoSocial
    TEscolhaPrestador* prestador = nullptr; // edtProCodigo, edtPrestador

protected:
    // The list's parameters: the period, and each kind 2 with its code when
    // chosen, else 1.
    template <typename Parametros> void Filtros(const Parametros& p) const;
};

class TfrmDlgRelAudioComGrafico : public TfrmDlgRelAudio {
    Q_OBJECT
public:
    explicit TfrmDlgRelAudioComGrafico(QWidget* parent = nullptr);
    // "Consultar": the list opened and handed to the chart printing dialog,
    // also when empty.
    void Imprimir() override;
};

class TfrmDlgRelAudioSemGrafico : public TfrmDlgRelAudio {
    Q_OBJECT
public:
    explicit TfrmDlgRelAudioSemGrafico(QWidget* parent = nullptr);
    void Imprimir() override;
};

class TfrmRelAudiometriaConduta : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelAudiometriaConduta(QWidget* parent = nullptr);
    TEscolhaEmpresa* empresa = nullptr; // edtEmpresa: the razão social
    qv::ui::TEdit* edtConduta = nullptr; // tag: CDOCODIGO
    qv::ui::TcxButton* btnPesqConduta = nullptr;
    void btnPesqCondutaClick();
    void Imprimir() override;
};
