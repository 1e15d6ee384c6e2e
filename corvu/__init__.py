"""corvu: poker hand evaluation, ranges, equity and suit canonicalization.

The engine is the compiled module ``_corvu``; this package holds the command
line (``python -m corvu``).
"""

__version__ = "0.1.0"
