#pragma once

#include "engine/worker_pool.h"

// The kinds of parallel task of the calculation object and how their units reach the
// task body.
namespace qv {

enum TaskKind : int {
  // One item at a time: the finite-element solution for one current electrode (or its
  // potential field for the sensitivities).
  TaskSolveElectrodes = 0,
  // A range of model parameters: their sensitivities for the current wavenumber.
  TaskSensitivities = 1,
  // One item at a time: the band system of one wavenumber, assembled and factorised.
  TaskPrepareWaves = 2,
  // A range of model parameters: the chain rule of their sensitivity columns.
  TaskChainRule = 4,
  // A range of parameters: their sensitivity vectors, each scaled by its entry of the
  // current vector, added into the worker's private accumulator (J x).
  TaskJacobianProduct = 5,
  // A range of parameters: the dot product of each sensitivity vector with the current
  // vector (J^T y).
  TaskJacobianTransposeProduct = 6,
  // One item at a time: the element coefficients of one mesh column.
  TaskMeshColumns = 7,
  // One item at a time: the wavenumber fit of one trial count.
  TaskFitWavenumbers = 8,
};

// Any other kind number does no work; its units only count as done.
inline WorkerPool::UnitShape ShapeOfTaskKind(int kind) {
  switch (kind) {
    case TaskSolveElectrodes:
    case TaskPrepareWaves:
    case TaskFitWavenumbers:
    case TaskMeshColumns:
      return WorkerPool::UnitShape::Items;
    case TaskSensitivities:
    case TaskChainRule:
    case TaskJacobianProduct:
    case TaskJacobianTransposeProduct:
      return WorkerPool::UnitShape::Range;
    default:
      return WorkerPool::UnitShape::Nothing;
  }
}

}  // namespace qv
