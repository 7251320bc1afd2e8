#pragma once

// The parsed form of a formula, shared by its evaluation (Formula.cpp) and its
// translation into a statement's WHERE (FormulaSql.cpp). Only those two use this header.
#include <memory>
#include <vector>

#include "platform/db/Variant.h"
#include "platform/print/FormulaTokens.h"
#include "platform/print/ValueType.h"

namespace fu::print::formula {

struct Node {
    enum class Op {
        Constant,
        Field,
        FormulaRef,
        Not,
        Negate,
        And,
        Or,
        Compare,
        Add,
        Subtract,
        Multiply,
        Divide,
        Concat
    };
    Op op = Op::Constant;
    Tok compare = Tok::Eq;  // for Compare
    ValueType type = ValueType::Boolean;
    fu::db::Variant constant;
    int index = -1;  // column or formula index
    std::unique_ptr<Node> left, right;
};

// The parts of a condition joined by AND at its top, in order.
void conjuncts(const Node& n, std::vector<const Node*>& out);
// Marks the row positions a node reads itself; `formulas` is set when it names a formula field.
void collectFields(const Node& n, std::vector<bool>& used, bool& formulas);

}  // namespace fu::print::formula
