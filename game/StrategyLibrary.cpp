#include "StrategyLibrary.h"

#include <exception>

namespace kwintop {

StrategyLibrary::StrategyLibrary()
    : StrategyLibrary([](int rolls, const std::atomic<bool>& cancel) { return StrategyTable::solve(rolls, &cancel); })
{
}

StrategyLibrary::StrategyLibrary(Solver solver)
    : m_solver(std::move(solver))
{
}

StrategyLibrary::~StrategyLibrary()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

const StrategyTable* StrategyLibrary::table(int rollsPerTurn)
{
    if (rollsPerTurn != 3 && rollsPerTurn != 5)
        return nullptr;
    const int s = slot(rollsPerTurn);
    std::lock_guard lock(m_mutex);
    if (m_stage[s] == Stage::Ready)
        return m_tables[s].get();
    if (m_stage[s] != Stage::NotAsked)
        return nullptr;

    m_stage[s] = Stage::Working;
    m_queue.push_back(rollsPerTurn);
    if (!m_running) {
        // The last worker has finished its queue and is gone, or never was.
        if (m_thread.joinable())
            m_thread.join();
        try {
            m_thread = std::thread(&StrategyLibrary::work, this);
            m_running = true;
        } catch (const std::exception&) {
            m_queue.clear();
            m_stage[s] = Stage::Failed;
        }
    }
    return nullptr;
}

bool StrategyLibrary::failed(int rollsPerTurn) const
{
    std::lock_guard lock(m_mutex);
    return m_stage[slot(rollsPerTurn)] == Stage::Failed;
}

void StrategyLibrary::work()
{
    for (;;) {
        int rolls = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty() || m_cancel) {
                m_running = false;
                return;
            }
            rolls = m_queue.front();
            m_queue.erase(m_queue.begin());
        }
        std::unique_ptr<StrategyTable> table;
        try {
            table = m_solver(rolls, m_cancel);
        } catch (const std::exception&) {
            table.reset();
        }
        std::lock_guard lock(m_mutex);
        const int s = slot(rolls);
        m_stage[s] = table ? Stage::Ready : Stage::Failed;
        m_tables[s] = std::move(table);
    }
}

} // namespace kwintop
