#pragma once
// The searches of other parts of the program that the núcleo and third-party
// screens pick from. Each dialog is created by its class name through the
// screen registry and leaves the chosen row current in a dataset of the query
// data module; a search whose screen has not landed yet tells the user so and
// picks nothing.
#include <QString>

class QWidget;

namespace qv::registry {

// Shows the search dialog of that class modally; true when it closed with OK.
// Not registered: an information box naming the search, false.
bool AbrePesquisa(const QString& classe, const QString& descricao, QWidget* dono = nullptr);

// Whether the search dialog of that class is there.
bool PesquisaDisponivel(const QString& classe);

struct Escolha {
    int codigo = 0;
    QString nome;
    QString orgao; // registration organ of a provider (PRRORGAO)
};

// PesquisaPrestador: the provider search; with OK and a current row of the query
// module's cdsProfissional, its code, name and registration organ.
bool PesquisaPrestador(Escolha& escolha, QWidget* dono = nullptr);
// PesquisaExame: the exam search; with OK and a current row of the query
// module's cdsExame, its code and commercial name.
bool PesquisaExame(Escolha& escolha, QWidget* dono = nullptr);

// The registration-organ rule of a coordinating physician: a provider whose
// organ, upper-cased, is not "CRM" is taken only when the user confirms.
bool AceitaMedicoCoordenador(const Escolha& escolha);

// Message of a search that is not available yet.
QString TextoPesquisaIndisponivel(const QString& descricao);

} // namespace qv::registry
